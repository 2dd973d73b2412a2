#pragma once
// The pictures of a protection engineer's daily roads, taken while the main
// frame is driven through its menus, tree, toolbar and dialogs as a user
// reaches them, against the test relay playing the shipped live samples.

#include <string>

// Files "<salida>/camino<N>_<paso>_<sufijo>.png", one per step that shows
// something new. False when a road could not be walked to its end (each
// failure and any box met on the way said on the standard output). The
// session manager must have been started (ArrancaExploraciones).
bool CapturasCaminos(const std::string& salida, const std::string& sufijo, const std::string& dir_datos);
