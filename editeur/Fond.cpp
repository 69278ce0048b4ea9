#include "editeur/Fond.h"
namespace quelmor::fond
{
const void* donnees() noexcept { return nullptr; }
size_t taille() noexcept { return 0; }
}
