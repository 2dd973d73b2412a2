#pragma once
// The text listing's dialog (326, "Exportación Formato TXT"): the width of
// the settings' text column (combo 1107, 12 to 127), of each value column
// (combo 1108, 6 to 31), whether enumerations are written as their option
// texts (check box 1110), and the total width of a row in dark red (1109).
// The total's text is a plain function, checked without a window.

#include <QDialog>
#include <string>

#include "platform/ui_host.h"

class QComboBox;
class QLabel;

constexpr int ID_ANCHO_TEXTO = 1107;
constexpr int ID_ANCHO_TABLA = 1108;
constexpr int ID_ANCHO_TOTAL = 1109;
constexpr int ID_ENUMERADOS_TEXTO = 1110;

constexpr int kAnchoTextoMin = 12;
constexpr int kAnchoTextoMax = 127;
constexpr int kAnchoTablaMin = 6;
constexpr int kAnchoTablaMax = 31;

// Each value column is followed by its separator: total = text width +
// columns x (table width + 1). Shown as "Ancho Total: <total>" over
// "[ <text>+(1+<table>)x<columns>=<total> ]"; a number of columns outside 1
// to 11 is reported.
int AnchoTotalTXT(int ancho_texto, int ancho_tabla, int columnas);
std::string TextoAnchoTotalTXT(int ancho_texto, int ancho_tabla, int columnas);

class CDlgParmetrosExpTXT : public QDialog {
 public:
  CDlgParmetrosExpTXT(QWidget* padre, const platform::TextListingRequest& peticion);
  // The total's text for the widths chosen now.
  void OnCambioAnchos();
  platform::TextListingAnswer Respuesta() const;

 private:
  int columnas_;
  QComboBox* ancho_texto_ = nullptr;
  QComboBox* ancho_tabla_ = nullptr;
  QLabel* total_ = nullptr;
};
