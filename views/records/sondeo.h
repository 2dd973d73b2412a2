#pragma once
// Cyclic requests of a list: registered with the main frame for its
// one-second tick, and withdrawn.

#include <cstdint>

#include "platform/message_bus.h"

class QWidget;

// Registers the list (a second registration is reported and changes
// nothing); the first request is due a second after `ahora` (the current
// time when negative). The list takes the keyboard focus.
void IniciaSondeo(QWidget* lista, platform::WindowHandle handle, bool* pedir_ciclico, int64_t* proxima_peticion,
                  int64_t ahora);
// Withdraws a registered list.
void ParaSondeo(platform::WindowHandle handle, bool* pedir_ciclico, int64_t* proxima_peticion);
