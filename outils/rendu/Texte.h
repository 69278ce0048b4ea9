#pragma once

#include "outils/Texte.h"

namespace quelmor::rendu
{
using outils::fr;
} // namespace quelmor::rendu
