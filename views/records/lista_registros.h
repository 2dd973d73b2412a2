#pragma once
// What every record list shares: the device, one row per record and the
// record commands the right-hand view forwards to the list it shows.

#include <QTreeWidget>

#include <vector>

#include "views/records/filas_registros.h"
#include "views/settings/panel.h"

struct LOGICAL_DEVICE;

// What the record lists share: the device, one row per record, the forwarded
// record commands.
class CListaRegistros : public QTreeWidget, public CPanel {
 public:
  CListaRegistros(QWidget* vista, LOGICAL_DEVICE* p_LD);
  ~CListaRegistros() override;
  QWidget* Ventana() override { return this; }
  LOGICAL_DEVICE* Equipo() const { return p_LD_; }
  const std::vector<FILA_REGISTRO>& Filas() const { return filas_; }
  // The rows again from the device's records.
  void Redibuja();

  void OnPedir();
  // preselect 1 starts the export dialog on the selection (the list's own
  // menu), 0 on every record (the right-hand view).
  virtual void OnGuardar(int preselect = 0);
  virtual void OnAbrir();
  void OnImprimir();
  void OnBorrar();

 protected:
  virtual std::vector<FILA_REGISTRO> DameFilas() const = 0;
  // Which rows are selected, in row order.
  std::vector<bool> Seleccionadas() const;
  // The rows' records, in row order.
  template <class R>
  std::vector<R*> Registros() const {
    std::vector<R*> v;
    for (const FILA_REGISTRO& f : filas_) v.push_back(const_cast<R*>(static_cast<const R*>(f.registro)));
    return v;
  }

 private:
  LOGICAL_DEVICE* p_LD_;
  std::vector<FILA_REGISTRO> filas_;
};
