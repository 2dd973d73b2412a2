#pragma once
// The session manager's start-up: the layers below it that call upwards
// (the opening of live sessions calls the protocol facade; the device
// builders ask the profile questions; the user interface's session side
// reaches the session list) get the members they call.

// Called once by the program's start-up, before any session opens.
void InicGestorInterno();
