#pragma once
// The two blocks that describe a device model as a whole. "CABECERA" holds the
// profile options: the configuration checksums the profile accepts and a few
// key lines (universal-number offsets of user signals and magnitudes, whether
// a configuration may be read back, whether fileSet files are taken).
// "61850" holds the header proper: name, identifier, number of settings
// tables, the roots of the three trees, the record kinds the device keeps,
// event and signal types, oscillography channels, tabulated-data definitions
// and a row of feature flags, the last of which may be left out.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/Parser.h"
#include "model/datos_tabulados.h"
#include "model/logical_device.h"
#include "model/recursos.h"
#include "profiles/arboles_perfil.h"
#include "profiles/formato_perfil.h"

constexpr int32_t kMaxTablasAjustes = 32;
constexpr int32_t kMaxChecksumsCompatibles = 255;
constexpr int32_t kMaxCanalesOscilos = 32;
constexpr int32_t kMaxDatosTabulados = 10;
constexpr int32_t kEsperaResetIedDefecto = 18;  // ms

// Profile options ("CABECERA").
struct OPCIONES_PERFIL {
  uint8_t allow_config_upload;
  int32_t UserSA_UniversalOffset;
  int32_t UserSD_UniversalOffset;
  uint8_t accept_fileSET;
  uint8_t extended_texts;  // left alone by the defaults
};

// allow-config-upload 1, 2048, 16384, accept-fileSET 0.
void PonOpcionesPorDefecto(OPCIONES_PERFIL* opciones);

// A pair of the signal types list.
struct PAR_TIPOS_SENIAL {
  int32_t primero;
  int32_t segundo;
};

// The "61850" block in memory.
struct CAB_61850 {
  char nombre[96];         // model code, '@' read as '#'
  char identificador[96];  // "*********" when the line gives none
  int32_t n_tablas;
  GRUPO_AJUSTES_PRC* p_raiz_ajustes;    // none for "SINAJUSTES"
  GRUPO_ESTADO_PRC* p_raiz_estado;      // none for "SINESTADO"
  GRUPO_ACCIONES_PRC* p_raiz_acciones;  // none for "SINACCIONES"
  uint8_t con_sucesos;
  char texto_sucesos[32];
  uint8_t con_faltas;
  char texto_faltas[32];
  int32_t num_mag_tipofalta;
  int32_t num_mag_tipodisparo;
  uint8_t con_historicos;
  char texto_historicos[32];
  uint8_t con_oscilos;
  uint8_t imprime_oscilos;
  uint8_t borra_oscilos;
  uint8_t con_lista_canales;
  char texto_oscilos[32];
  int32_t num_canales_oscilos;  // 1 to 32 with a channel list, else 0
  CANAL_OSCILO canales_oscilos[64];
  uint8_t envia_oscilos;
  char texto_envia_oscilos[32];
  uint8_t con_sincrofasores;
  int32_t n_tipos_sucesos;
  TIPO_SUCESO* p_tipos_sucesos;
  // Copied from the options.
  uint8_t allow_config_upload;
  int32_t UserSA_UniversalOffset;
  int32_t UserSD_UniversalOffset;
  uint8_t accept_fileSET;
  uint8_t con_configuracion;
  uint8_t con_curvadeusuario;
  uint8_t con_reltransf;
  uint8_t con_idiomas;
  uint8_t con_datos_tabulados;
  int32_t num_datos_tabulados;  // 1 to 10, or 0
  TABLA_DT* p_tablas_d_t;
  int32_t HmiCharSupport;     // 0 to 255
  int32_t ied_reset_wait_ms;  // 1 to 255
  int32_t n_pares_tipos_seniales;
  PAR_TIPOS_SENIAL* p_pares_tipos_seniales;
  int32_t n_lista_tipos_seniales;
  int32_t* p_lista_tipos_seniales;
};

// Reads the "61850" block at its place in the file (opened anew) or in an open
// stream. Without options the copied option fields are 0, 2048, 16384, 0.
// None on failure, after the readers' messages (a file that cannot be opened
// gives none without a message).
CAB_61850* LeeCabeceraPerfil(const std::string& path, UBICACION_BLOQUE bloque,
                             const OPCIONES_PERFIL* opciones = nullptr);
CAB_61850* LeeCabeceraPerfil(CFlujoTexto& f, UBICACION_BLOQUE bloque, const OPCIONES_PERFIL* opciones = nullptr);
// The name line and the three tree lines, the stream on the name line; the
// trees' acronym sets are separate, so that an acronym may repeat across
// trees. False after the messages; what was read stays in the record.
bool LeeNombreYArbolesCabecera(CFlujoTexto& f, CAB_61850* p_cab, int& linea);
// One tabulated-data definition: its line and one line per element.
bool LeeDatosTabuladosPrc(TABLA_DT* p_def, CFlujoTexto& f, int& linea, int& campo);

// Frees the trees, the event types, the signal types and the tabulated-data
// definitions; the record itself belongs to its owner.
void LiberaCabecera61850(CAB_61850* p_cab);

struct LiberadorCabecera61850 {
  void operator()(CAB_61850* p_cab) const {
    LiberaCabecera61850(p_cab);
    std::free(p_cab);
  }
};
using CabeceraPerfil = std::unique_ptr<CAB_61850, LiberadorCabecera61850>;

// Reads the "CABECERA" block. The compatible checksums go to chks (room for
// capacidad entries; a longer list is cut to it after a report) and their
// count to num_chks, which is 0 when the block lists none or a checksum is
// bad. Without options the key lines are read and nothing is kept. False when
// the block cannot be read; the options then keep what they held.
bool LeeOpcionesCabecera(CFlujoTexto& f, UBICACION_BLOQUE bloque, int32_t* num_chks, uint32_t* chks,
                         std::size_t capacidad, OPCIONES_PERFIL* opciones);
bool LeeOpcionesCabecera(const std::string& path, UBICACION_BLOQUE bloque, int32_t* num_chks, uint32_t* chks,
                         std::size_t capacidad, OPCIONES_PERFIL* opciones);
// With a block, its options (the checksums are dropped); without one (null),
// the defaults.
void CargaOpcionesPerfil(CFlujoTexto& f, const UBICACION_BLOQUE* bloque, OPCIONES_PERFIL* opciones);
// The compatible checksums and the options of a profile file: the count 0 and
// the defaults, then its "CABECERA" block when it has one.
void ObtenOpcionesPerfil(int32_t* num_chks, uint32_t* chks, std::size_t capacidad, const std::string& path,
                         OPCIONES_PERFIL* opciones);
