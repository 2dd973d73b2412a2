#pragma once
// The two questions the record lists ask before some commands: which records
// to request from the device, and whether an operation takes the selected
// rows or every row. Whoever owns the dialogs that ask them registers them;
// a question nobody registered counts as cancelled. Shared by the lists, so
// one registration serves them all.

#include <cstdint>

#include "model/registros.h"
#include "views/records/dialogos_registros.h"

class QWidget;
struct LOGICAL_DEVICE;

struct PREGUNTAS_REGISTROS {
  // The records of a kind (clase: the kind's tree item, ITEM_HISTORICOS...)
  // to ask the device for: IDOK with *peticion filled, else IDCANCEL and
  // *peticion untouched.
  int (*PideRegistros)(QWidget* padre, const char* titulo, const LOGICAL_DEVICE* p_LD, int32_t clase,
                       PETICION_REGISTROS* peticion) = nullptr;
  // IDOK with REG_SELECCION or REG_TODOS in *estado, else IDCANCEL and
  // *estado untouched.
  int (*SeleccionRegistros)(QWidget* padre, const char* titulo, int32_t* estado) = nullptr;
};

void FijaPreguntasRegistros(const PREGUNTAS_REGISTROS& preguntas);
const PREGUNTAS_REGISTROS& PreguntasRegistros();

// The questions through the registered answers; false when cancelled or
// unanswered.
bool PreguntaPeticionRegistros(QWidget* padre, const char* titulo, const LOGICAL_DEVICE* p_LD, int32_t clase,
                               PETICION_REGISTROS* peticion);
bool PreguntaSeleccionRegistros(QWidget* padre, const char* titulo, int32_t* estado);

// The program's answers: the request dialog with the request options of the
// kind, and the scope dialog.
void RegistraDialogosRegistros();
