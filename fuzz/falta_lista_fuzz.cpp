// Feeds arbitrary device fault records (FALTA_COM, as the session layer hands
// them over; a short input leaves the rest zero) to the faults list's
// conversion, on a device model with a pickup that names its trip, the trip,
// a signal of another class and the two type magnitudes. Whatever the counts
// and numbers, the record must come out within its arrays, with its pairs
// made of known signals and its type texts ended, and order like itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "fuzz/fuzz_comun.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/recursos.h"
#include "model/registros.h"
#include "model/registros_faltas.h"

namespace {

void Comprueba(bool cierto) {
  if (!cierto) std::abort();
}

OPCION_MAG g_ops_falta[] = {{0, "Sin falta"}, {1, "Fase A"}, {2, "Fase B"}};
OPCION_MAG g_ops_disparo[] = {{0, "Sin disparo"}, {2, "Trifásico"}};

class Equipo {
 public:
  Equipo() {
    ld_ = CreaLD();
    Comprueba(ld_ != nullptr);
    ld_->n_rec_sens = 3;
    ld_->p_rec_sens = NuevoRegistro<REC_SEN>(3);
    ld_->p_rec_sens[0] = REC_SEN{1024, 300, 'C', 'P', 'A', 16, 1025, "ARR"};
    ld_->p_rec_sens[1] = REC_SEN{1025, 301, 'C', 'P', 'D', 17, -1, "DISP"};
    ld_->p_rec_sens[2] = REC_SEN{257, 1, 'C', 'N', 'E', -1, -1, ""};
    ld_->n_rec_mags = 3;
    ld_->p_rec_mags = NuevoRegistro<REC_MAG>(3);
    ld_->p_rec_mags[0] = REC_MAG{};
    ld_->p_rec_mags[0].num_univ = 1;
    ld_->p_rec_mags[1] = REC_MAG{};
    ld_->p_rec_mags[1].num_univ = 100;
    ld_->p_rec_mags[1].num_ops = 3;
    ld_->p_rec_mags[1].p_ops = g_ops_falta;
    ld_->p_rec_mags[2] = REC_MAG{};
    ld_->p_rec_mags[2].num_univ = 101;
    ld_->p_rec_mags[2].num_ops = 2;
    ld_->p_rec_mags[2].p_ops = g_ops_disparo;
    ld_->num_mag_tipofalta = 100;
    ld_->num_mag_tipodisparo = 101;
    ld_->p_mag_tipofalta = &ld_->p_rec_mags[1];
    ld_->p_mag_tipodisparo = &ld_->p_rec_mags[2];
  }
  ~Equipo() {
    // The options are not the device's own.
    for (int32_t i = 0; i < ld_->n_rec_mags; ++i) {
      ld_->p_rec_mags[i].p_ops = nullptr;
      ld_->p_rec_mags[i].num_ops = 0;
    }
    LiberaLD(ld_);
  }
  const LOGICAL_DEVICE* ld() const { return ld_; }

 private:
  LOGICAL_DEVICE* ld_ = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  fuzz::Entorno& entorno = fuzz::Entorno::Obten();
  static Equipo equipo;
  auto com = std::make_unique<FALTA_COM>();
  std::memset(com.get(), 0, sizeof *com);
  if (n > 0) std::memcpy(com.get(), datos, std::min(n, sizeof *com));
  auto f = std::make_unique<FALTA_REG>();
  ConvierteFaltaCom(equipo.ld(), f.get(), *com);
  Comprueba(f->num_s_a_d >= 0 && f->num_s_a_d <= MAX_S_A_D);
  Comprueba(f->num_s_gen >= 0 && f->num_s_gen <= MAX_S_GEN);
  Comprueba(f->num_m_a_d >= 0 && f->num_m_a_d <= MAX_MAG_A_D);
  Comprueba(f->num_m_gen >= 0 && f->num_m_gen <= MAX_MAG_GEN);
  Comprueba(f->num_s_a_d + f->num_s_gen <= MAX_SENIALES_FALTA_COM);
  for (int32_t i = 0; i < f->num_s_a_d; ++i) {
    const int32_t a = f->s_a_d[i].ss_a_d[0].num_senial_univ;
    const int32_t d = f->s_a_d[i].ss_a_d[1].num_senial_univ;
    Comprueba(a == 1024 || a == -1);
    Comprueba(d == 1025 || d == -1);
    Comprueba(a != -1 || d != -1);
  }
  for (int32_t i = 0; i < f->num_s_gen; ++i) Comprueba(f->s_gen[i].num_senial_univ == 257);
  // Every analog magnitude the device knows is kept, the two type
  // magnitudes among them.
  for (int32_t i = 0; i < f->num_m_a_d; ++i) {
    const int32_t m = f->m_a_d[i].num_mag_univ;
    Comprueba(m == 1 || m == 100 || m == 101);
  }
  Comprueba(std::memchr(f->texto_tipo_falta, 0, sizeof f->texto_tipo_falta) != nullptr);
  Comprueba(std::memchr(f->texto_tipo_disparo, 0, sizeof f->texto_tipo_disparo) != nullptr);
  for (int32_t campo = -5; campo <= -1; ++campo) Comprueba(ComparaFaltas(*f, *f, campo, campo % 2 == 0) == 0);
  entorno.Olvida();
  return 0;
}
