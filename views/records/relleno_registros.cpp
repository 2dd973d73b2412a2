/*
 * Switches a time column between absolute and relative times: the caller keeps the flag and the
 * origin, and passes them back for the header and each cell.
 */
#include "views/records/relleno_registros.h"

#include "core/traductor.h"

bool CambiaModoHora(bool* intervalo, FECHA_HORA_REG* origen, const FECHA_HORA_REG* inicio_foco) {
  if (*intervalo) {
    *intervalo = false;
    return true;
  }
  // The null test must come first, as the others dereference the pointer. A refusal leaves both
  // the flag and the origin untouched.
  if (inicio_foco == nullptr || FormatoMalo(*inicio_foco) || !EsFechaRegistroValida(*inicio_foco)) return false;
  *origen = *inicio_foco;
  *intervalo = true;
  return true;
}

void PonCabeceraHora(QTreeWidget* lista, int columna, bool intervalo, const char* cabecera_inicio) {
  QTreeWidgetItem* cabecera = lista->headerItem();
  cabecera->setText(columna, QString::fromUtf8(Traduce(intervalo ? "Intervalo" : cabecera_inicio)));
  cabecera->setTextAlignment(columna, (intervalo ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
  lista->viewport()->update();
}

std::string TextoHoraInicio(const FECHA_HORA_REG& f, bool intervalo, const FECHA_HORA_REG& origen) {
  return intervalo ? FormateaFechaRegistro(f, origen, false) : FormateaFechaHora(f, "%d/%m/%Y %H:%M:%S.%s");
}
