#pragma once
// Records a device received and nobody saved yet. Operations that close a
// session (a configuration or language send, a new device number) ask the
// user before those records are lost.

#include <string>

#include "platform/ui_host.h"

struct LOGICAL_DEVICE;
struct SESION_EXT;

// Counts of the device's unsaved events, historical records and faults.
platform::UnsavedRecordsDevice RegistrosSinSalvarLD(const LOGICAL_DEVICE* p_LD);
// True when the device keeps events, historicals or faults and one of them
// is not saved.
bool HayRegistrosSinSalvarLD(const LOGICAL_DEVICE* p_LD);
// The same over every device of the session.
bool HayRegistrosSinSalvar(const SESION_EXT* p_ses);
// The unsaved-records dialog: the session's name as caption, the translated
// message, one entry per device with unsaved records. IDOK goes on.
int PreguntaRegistrosSinSalvar(const SESION_EXT* p_ses, const std::string& mensaje);
