#pragma once
#include <cstddef>
namespace quelmor::fond
{
const void* donnees() noexcept;
size_t taille() noexcept;
}
