#pragma once
// The picture of the relay search after a scan of the test relay.

#include <string>

bool CapturaBusquedaRele(const std::string& fichero);
