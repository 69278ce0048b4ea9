#pragma once

#include "outils/Texte.h"

namespace quelmor::chef
{
using outils::fr;
} // namespace quelmor::chef
