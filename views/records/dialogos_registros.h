#pragma once
// The two small dialogs of the record lists: which records to request from
// the device (the choices the record kind's request options allow, with a
// date range for the between-dates choices), and whether an operation
// applies to the selected rows or to every row.

#include <QDateTime>
#include <QDialog>

#include <cstdint>
#include <string>

#include "model/fechas.h"
#include "model/registros.h"

class QComboBox;
class QDateTimeEdit;
class QRadioButton;

// The eight request-option flags of a record kind.
constexpr int kNumOpcionesPeticion = 8;

// What the selection dialog answers.
constexpr int32_t REG_SELECCION = 0;  // the selected rows
constexpr int32_t REG_TODOS = 1;      // every row

// Controls of the two dialogs.
constexpr int IDC_TIPO_PETICION = 1115;
constexpr int IDC_FECHA_INICIAL = 1081;
constexpr int IDC_FECHA_FINAL = 1082;
constexpr int IDC_SELECCION = 1032;
constexpr int IDC_TODOS = 1058;

// A date picker's value as a record date: year to second, milliseconds 0,
// the flag bits untouched; an invalid value gives year -1 and 255 in every
// byte part.
void VariantAFechaHora(FECHA_HORA_REG* f, const QDateTime& valor);

// The request of the records of one kind. The caller zero-fills the request;
// it is written only on OK.
class CPedirRegsDialog : public QDialog {
 public:
  CPedirRegsDialog(QWidget* padre, const char* titulo, const bool opciones[kNumOpcionesPeticion],
                   PETICION_REGISTROS* peticion);
  // IDOK with the request filled, IDCANCEL with it untouched. With no choice
  // offered OK cannot tell what to ask: it cancels.
  int DoModal();

  QComboBox* Combo() const { return combo_; }
  QDateTimeEdit* FechaInicial() const { return inicial_; }
  QDateTimeEdit* FechaFinal() const { return final_; }

  void accept() override;

 private:
  // The pickers serve the between-dates choices only.
  void HabilitaFechas();

  PETICION_REGISTROS* peticion_;
  QComboBox* combo_;
  QDateTimeEdit* inicial_;
  QDateTimeEdit* final_;
};

// The scope of an operation on a list's records.
class CSelecRegsDialog : public QDialog {
 public:
  CSelecRegsDialog(QWidget* padre, const char* titulo, int32_t* estado);
  // IDOK with the status written, or IDCANCEL.
  int DoModal();
  void accept() override;

  QRadioButton* Seleccion() const { return seleccion_; }
  QRadioButton* Todos() const { return todos_; }

 private:
  int32_t* estado_;
  QRadioButton* seleccion_;
  QRadioButton* todos_;
};
