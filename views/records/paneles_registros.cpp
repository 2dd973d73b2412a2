#include "views/records/paneles_registros.h"

#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "widgets/controles.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/traductor.h"
#include "core/usuarios.h"
#include "files/comandos_registros.h"
#include "model/logical_device.h"
#include "model/rasgos_arbol.h"
#include "model/sesion_ext.h"
#include "model/sesiones_ui.h"
#include "profiles/textos_error_p30.h"
#include "sessions/comunicacion_equipo.h"
#include "sessions/envios_equipo.h"
#include "sessions/peticiones_equipo.h"
#include "sessions/simulador.h"
#include "views/records/comun_paneles.h"

