#pragma once
// Pictures of a list's context menu and of the coloured toolbar with its
// message band at either end of a long text.

#include <string>

bool CapturasControles(const std::string& salida);
