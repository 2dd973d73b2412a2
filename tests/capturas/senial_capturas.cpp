// The signal choice of the emulated WUD21000 with its sample configuration,
// which names the signals: the first of its run of three signal settings.
#include "tests/capturas/senial_capturas.h"

#include <QWidget>

#include <cstdio>
#include <vector>

#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/valores_ajuste.h"
#include "tests/sessions/sesion_emulada_prueba.h"
#include "views/settings/dialogo_senial.h"

namespace {

// The group's rows; the picture needs no list around them.
class FilasGrupo : public FilasSenial {
 public:
  // The settings belong to the device; the rows only point to them, so the session must outlive
  // this object.
  explicit FilasGrupo(std::vector<NODO_AJUSTE*> ajustes) : ajustes_(std::move(ajustes)) {}
  NODO_AJUSTE* AjusteFila(int fila) override {
    // Any row outside the run, negative ones included, gives null, which marks the ends of the
    // group.
    return fila >= 0 && fila < static_cast<int>(ajustes_.size()) ? ajustes_[static_cast<std::size_t>(fila)] : nullptr;
  }
  // Selection and refresh have nothing to act on here, but the interface requires them.
  void SeleccionaFila(int, bool) override {}
  void DeseleccionaFilas() override {}
  void RefrescaFila(int) override {}

 private:
  std::vector<NODO_AJUSTE*> ajustes_;
};

}  // namespace

bool CapturaDialogoSenial(const std::string& fichero, const std::string& dir_datos,
                          const std::function<bool(QWidget*, const std::string&)>& toma) {
  prueba::SesionEmulada sesion(
      {{1, dir_datos + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/WUD21000.prp",
        dir_datos + "/configs/CFG_WUD21000.cfp"}});
  LOGICAL_DEVICE* ld = sesion.Construye() ? sesion.ld() : nullptr;
  std::vector<NODO_AJUSTE*> filas;
  for (const char* acro : {"SEN_BLOQUEO", "SEN_ALARMA_EXT", "SEN_DISPARO_EXT"}) {
    // With no device the first acronym already fails and returns, so ld is not null where it is
    // used below.
    NODO_AJUSTE* a = ld != nullptr ? BuscaAjustePorAcronimo(acro, ld->p_grp_ajs) : nullptr;
    if (a == nullptr) {
      std::printf("FALLA %s: sin ajuste %s\n", fichero.c_str(), acro);
      return false;
    }
    // A setting without tables counts as having one; one with tables is filled from table 0
    // through ld->n_tablas.
    PonValorPorDefecto(a, 0, a->tiene_tablas ? ld->n_tablas : 1, true, false);
    filas.push_back(a);
  }
  // The vector is copied, so filas[0] can still be read below; it is the same setting as row 0 of
  // grupo.
  FilasGrupo grupo(filas);
  QWidget lista;
  CDDWORDENUM_SENDialog dialogo(&lista, &grupo, TablaSenial(filas[0]), 0);
  // Called by hand, because the dialog is given to toma rather than run here, and it must be
  // prepared before it is shown.
  dialogo.OnInitDialog();
  return toma(&dialogo, fichero);
}
