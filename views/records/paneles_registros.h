#pragma once
// The record and status panels of the right-hand view: the synoptic list,
// and the headers of the status list, the record lists, the fault report,
// the signals list and the synchrophasor list, which have files of their
// own. Each is made by its constructor as a child of the view and goes with
// its delete. The record commands the view forwards come with their lists;
// until then they do nothing.

#include <QFont>
#include <QLabel>
#include <QScrollArea>
#include <QTreeWidget>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "widgets/titulo_tip.h"
#include "core/mensajes_ventana.h"
#include "model/datos_tabulados.h"
#include "model/nodos.h"
#include "model/registros.h"
#include "views/records/filas_registros.h"
#include "views/records/lista_estados.h"
#include "views/records/lista_sinoptico.h"
#include "views/records/lista_registros.h"
#include "views/records/informe_falta.h"
#include "views/records/lista_faltas.h"
#include "views/records/lista_oscilos.h"
#include "views/records/lista_sucesos.h"
#include "views/settings/panel.h"


#include "views/records/lista_seniales.h"
#include "views/records/lista_sincrofasores.h"
