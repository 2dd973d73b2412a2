/*
 * Builds the fault listing as one UTF-8 string, then converts it and writes it to the path the
 * export request names. TextoExportaFaltas takes the clock value as a parameter and opens no file
 * itself; VuelcaTextoFaltas supplies the time, the encoding, the write and the messages to the
 * user. Cells line up only through their tabs, so an empty cell must still emit its own, and a
 * change to one row's tabs has to be matched in the heading above it.
 */
#include "files/texto_faltas.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "core/avisos.h"
#include "core/comunes_ficheros.h"
#include "core/comunes_mensajes.h"
#include "core/formato.h"
#include "core/traductor.h"
#include "model/fechas.h"
#include "model/logical_device.h"
#include "model/textos_registros.h"
#include "model/tipos.h"
#include "platform/text_encoding.h"

namespace {

constexpr const char* kFin = "\r\n";

std::string Tr(const char* texto) {
  return std::string(Traduce(texto));
}

// A value of a fault magnitude with the unit that goes with it.
void ValorConUnidad(const LOGICAL_DEVICE* p_LD, int32_t num, int32_t valor, std::string* texto, std::string* unidad) {
  // The formatter gets the address of escala and the unit is asked for with what it leaves there,
  // so the number must be formatted before its unit.
  double escala = 1.0;
  *texto = FormateaValorMagnitudFalta(p_LD, num, static_cast<uint32_t>(valor), true, &escala);
  *unidad = DameTextoUnidadMagnitud(p_LD, num, 0, static_cast<float>(escala));
}

}  // namespace

const char* CaracterValorSenial(int32_t valor) {
  // Just the low byte counts: -1 becomes 255 and gives "?", while 257 becomes 1 and gives "V".
  switch (valor & 0xFF) {
    case 0: return " ";
    case 1: return "V";
    default: return "?";
  }
}

std::string TextoExportaFaltas(const LOGICAL_DEVICE* p_LD, const std::vector<FALTA_REG>& faltas, std::time_t ahora) {
  std::string t;
  char hora[64] = {};
  std::tm local{};
  // If the time cannot be broken down, hora stays empty and the block still starts with its line
  // end.
  if (localtime_r(&ahora, &local) != nullptr) std::strftime(hora, sizeof hora, "%d/%m/%y %H:%M:%S", &local);
  t += hora;
  t += kFin;
  std::string titulo = Formato(TraduceFormato("Registros\\Faltas: %d elementos"), static_cast<int>(faltas.size()));
  // The title goes in by address, so it is appended only after this call has had its chance to
  // change it.
  DamePathElemento(p_LD, &titulo);
  t += titulo;
  t += kFin;
  t += kFin;

  // A null device keeps the fault type heading and the plain start heading.
  const bool con_tipo = p_LD == nullptr || p_LD->tipo_equipo != TIPO_PUQ;
  const bool intervalo = p_LD != nullptr && p_LD->con_intervalo_faltas;
  const char* cabeceras[] = {"RegsSals", intervalo ? "Intervalo" : "Inicio Falta", "Orden Disparo", "Fin Falta",
                             "Tipo de falta"};
  // "Tipo de falta" is last in the array, so a count of 4 leaves out that heading alone.
  const int n_cabeceras = con_tipo ? 5 : 4;
  for (int c = 0; c < n_cabeceras; ++c) {
    if (c > 0) t += '\t';
    t += Tr(cabeceras[c]);
  }
  t += kFin;

  for (const FALTA_REG& f : faltas) {
    t += TextoMarcaRegistro(f.guardado);
    t += '\t';
    t += FormateaFechaHora(f.fecha_inicio, "%d/%m/%Y %H:%M:%S.%s");
    t += '\t';
    t += FormateaFechaHora(f.fecha_disparo, "%H:%M:%S.%s");
    t += '\t';
    t += FormateaFechaHora(f.fecha_fin, "%H:%M:%S.%s");
    t += '\t';
    // The bound lets a text that fills its array without a terminator be copied whole, with no
    // read past the end.
    t.append(f.texto_tipo_falta, strnlen(f.texto_tipo_falta, sizeof f.texto_tipo_falta));
    t += kFin;

    t += Tr("Unidades");
    t += kFin;
    t += Tr("Arranque");
    t += "\t\t";
    t += Tr("Disparo");
    t += "\t\t";
    t += kFin;
    // The count comes from the record, so it is held to the array's range: -3 gives no rows, and a
    // count above MAX_S_A_D stops there.
    const int32_t n_pares = std::clamp<int32_t>(f.num_s_a_d, 0, MAX_S_A_D);
    for (int32_t i = 0; i < n_pares; ++i) {
      const SENIAL_FALTA& arranque = f.s_a_d[i].ss_a_d[0];
      const SENIAL_FALTA& disparo = f.s_a_d[i].ss_a_d[1];
      // A signal number of -1 marks an empty side; the two sides of a pair are tested separately,
      // since either may be missing.
      if (arranque.num_senial_univ != -1) {
        t += DameTextoSenialUniv(p_LD, arranque.num_senial_univ, true);
        t += '\t';
        t += CaracterValorSenial(arranque.valor_senial);
        t += '\t';
      } else {
        // Two tabs stand for the missing name and value, which keeps the trip signal in the third
        // column.
        t += "\t\t";
      }
      if (disparo.num_senial_univ != -1) {
        t += DameTextoSenialUniv(p_LD, disparo.num_senial_univ, true);
        t += '\t';
        t += CaracterValorSenial(disparo.valor_senial);
      } else {
        // One tab is enough on the last side: with or without its signals, a row holds three tabs.
        t += '\t';
      }
      t += kFin;
    }
    t += Tr("Generales");
    t += kFin;
    const int32_t n_gen = std::clamp<int32_t>(f.num_s_gen, 0, MAX_S_GEN);
    for (int32_t i = 0; i < n_gen; ++i) {
      t += DameTextoSenialUniv(p_LD, f.s_gen[i].num_senial_univ, true);
      t += '\t';
      t += CaracterValorSenial(f.s_gen[i].valor_senial);
      t += '\t';
      t += kFin;
    }

    t += Tr("Magnitudes");
    t += kFin;
    // The first cell stays blank above the names, and each heading spans two cells, a value and
    // its unit.
    t += '\t';
    t += Tr("Prefalta");
    t += "\t\t";
    t += Tr("Falta");
    t += '\t';
    t += kFin;
    const int32_t n_mad = std::clamp<int32_t>(f.num_m_a_d, 0, MAX_MAG_A_D);
    for (int32_t i = 0; i < n_mad; ++i) {
      const MAG_A_D& m = f.m_a_d[i];
      std::string nombre;
      // A magnitude without a name loses its whole row, so fewer rows than the count may come out.
      if (!DameTextoMagnitudUniv(p_LD, &nombre, m.num_mag_univ, true)) continue;
      std::string pre, u_pre, fal, u_fal;
      ValorConUnidad(p_LD, m.num_mag_univ, m.valor_prefalta, &pre, &u_pre);
      ValorConUnidad(p_LD, m.num_mag_univ, m.valor_falta, &fal, &u_fal);
      t += nombre + '\t' + pre + '\t' + u_pre + '\t' + fal + '\t' + u_fal;
      t += kFin;
    }
    t += '\t';
    t += Tr("Generales");
    t += kFin;
    const int32_t n_mgen = std::clamp<int32_t>(f.num_m_gen, 0, MAX_MAG_GEN);
    for (int32_t i = 0; i < n_mgen; ++i) {
      const MAG_GEN& m = f.m_gen[i];
      std::string nombre;
      if (!DameTextoMagnitudUniv(p_LD, &nombre, m.num_mag_univ, true)) continue;
      std::string valor, unidad;
      ValorConUnidad(p_LD, m.num_mag_univ, m.valor, &valor, &unidad);
      t += nombre + '\t' + valor + '\t' + unidad;
      t += kFin;
    }
  }
  return t;
}

bool VuelcaTextoFaltas(LOGICAL_DEVICE* p_LD, const std::vector<FALTA_REG>& faltas, const HEXPORT_REGS& h) {
  TextoEstado(0, 1000, Traduce("Exportando faltas"));
  const std::string texto = platform::Utf8ToCp1252(TextoExportaFaltas(p_LD, faltas, std::time(nullptr)));
  int error = 0;
  const bool ok = EscribeListado(h.path, h.sobreescribir != 0, texto, &error);
  // The status text is cleared before either message box is shown, on success and on failure
  // alike.
  BorraTextoEstado();
  if (!ok) {
    MensajeFalloEscritura(h.path, error, TEXTO_ENTORNO("No se puede exportar a Excel"), __FILE__, __LINE__);
    return false;
  }
  MensajeBox(TraduceFormato("Se han exportado %d faltas"), static_cast<int>(faltas.size()));
  return true;
}
