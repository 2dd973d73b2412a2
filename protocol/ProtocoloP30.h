#pragma once
// The protocol object of one connected device of a live PROCOME 3.0 session:
// the device's session and entry, its logical device once the session has
// one, the numbering of its own signals and magnitudes, and the protocol part
// of its profile ("[{PROCOME30]" ... "[}PROCOME30]") with the configuration
// file that adds to it. The device entry owns the object; the session facade
// (Procome30.h) creates, connects and deletes it.
//
// Failures leave their code in the protocol stack's one last-error record
// (comms/ErrorP30.h), which only the construction of an object clears.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "comms/ErrorP30.h"
#include "comms/segmentos_cp30.h"
#include "comms/sesiones.h"
#include "model/recursos.h"
#include "profiles/perfil_procome.h"
#include "protocol/dato_ajuste.h"
#include "protocol/datos_tabulados_p30.h"
#include "protocol/def_ajuste.h"
#include "protocol/tablas_p30.h"

struct LOGICAL_DEVICE;

constexpr int32_t kSenialNulaUniv = 32767;
constexpr int32_t kSenialNulaPart = 2047;
constexpr int32_t kMagNulaUniv = 511;
constexpr int32_t kMagNulaPart = 255;
// The class letter of the null signal and of the null magnitude.
constexpr char kClaseNula = 'Z';

static_assert(sizeof(DESC_AJUSTE_P30::parametros) == kTamParametros);

// One entry of the settings text: the name's table prefix ("SG", digit,
// backslash) and its table number (-1 when no item has the name), and the
// item. Logic settings carry table, set, group and unit 0 and their block
// identifier as order.
struct AJUSTE_PR3 {
  uint8_t prefijo = 0;
  int32_t tabla = -1;
  DEF_AJUSTE info;
};

// The order of the settings text: set, table, group, unit, order, offset,
// then the name's bytes.
bool PrecedeAjustePR3(const AJUSTE_PR3& a, const AJUSTE_PR3& b);
// The text of a device data type with its device size: "BOL", "BS16ARRAY",
// "OS816ASCII", ... and "¿n?" for a type without a text of its own.
std::string TextoTipoDatoRemoto(int32_t tipo, int32_t tamanio);

class CProtocoloP30 {
 public:
  // Clears the last-error record.
  CProtocoloP30();
  virtual ~CProtocoloP30();
  CProtocoloP30(const CProtocoloP30&) = delete;
  CProtocoloP30& operator=(const CProtocoloP30&) = delete;

  // Opens the object on the device: keeps the session and the entry, the
  // four numbers of the resources header, the null signal and magnitude of
  // the resources, and reads the protocol part of the profile (and of the
  // configuration file, when a path is given). On failure the reader's
  // position goes to the details of the last-error record.
  bool AbreConexion(SESION_INT* sesion, PAR_EQ* equipo, const char* path_perfil, const char* path_config,
                    int32_t primera_senial, int32_t segundo, int32_t primera_mag, int32_t cuarto, int32_t n_seniales,
                    const REC_SEN* seniales, int32_t n_mags, const REC_MAG* mags);
  // Frees the tables when open and forgets the session and entry; false in
  // every case.
  bool CierraConexion();
  // Frees what was read from the profile; nothing until a profile was read.
  bool LiberaTablas();
  void AsignaLD(LOGICAL_DEVICE* p_LD) { m_handle_LD = p_LD; }
  // Copies the last-error record when given one; its code.
  static int ObtenUltimoError(ERROR_P30* error);

  // Reads the protocol part of the profile and the configuration file.
  bool LeerPerfil(const char* path_perfil, const char* path_config, int32_t n_seniales, const REC_SEN* seniales);

  // The entry check of the operations: not open records ERR_NOCONEXION, no
  // profile ERR_NOINICIADO; false then.
  static bool CompruebaConexion(bool abierta, bool cargado);
  // The device item of that exact name, the first in the order settings,
  // states, orders, event, historical and fault kinds, oscillography kinds.
  // None: shown with the caller's place, ERR_AJUSTE_PEDIDO_NO_ENCONTRADO.
  bool GetAjusteInfo(const char* nombre, DEF_AJUSTE* info, const char* fuente, int linea) const;

  // The descriptions of an item, all by GetAjusteInfo (an unknown name is
  // shown there and gives false, the outputs left as they were).
  // The description of a setting for the listings.
  bool TipoDatoAjuste(DESC_AJUSTE_P30* desc, const char* nombre) const;
  // The item, its byte position in the state data and its offset field.
  bool ObtenTamanioAjuste(DEF_AJUSTE* info, int32_t* posicion, int32_t* offset, const char* nombre) const;
  // "Offset=%04x" with the item's offset field, within tam bytes.
  bool ObtenOffsetAjuste(char* texto, std::size_t tam, const char* nombre) const;
  // The name of the first bit state whose offset field is clave, within tam
  // bytes; false (the text left) when none.
  bool ObtenNombreAjuste(char* texto, std::size_t tam, int32_t clave) const;
  // The settings-text entry of a name.
  AJUSTE_PR3 DameAjustePR3(const char* nombre) const;
  // The byte position of a state element: the sizes of the state element
  // types before index n_orden.
  int32_t PosicionElementoEstado(int32_t n_orden) const;
  // Fills a description from an item record.
  void DescribeAjuste(const DEF_AJUSTE& info, const char* nombre, DESC_AJUSTE_P30* desc) const;

  // ---- Settings transfer by tables (transferencia_ajustes.cpp) ----
  // Modes of a transfer.
  static constexpr int kModoEnvio = 0;
  static constexpr int kModoLectura = 1;
  // Reads the named settings, states and logic of the request into it.
  bool LeeAjustes(uint8_t dir, CIdentificadorAjustes& identificador);
  // Sends them; texto_estado (or null) is the progress text.
  bool EnviaAjustes(uint8_t dir, CIdentificadorAjustes& identificador, const char* texto_estado);
  // Either of the two: true when every table transfer succeeded and every
  // name was found; values, types and valid flags written into the request.
  bool PeticionAjustes(uint8_t dir, CIdentificadorAjustes& identificador, int modo, const char* texto_estado);
  // One table's list (names without prefix), set by set.
  bool TransfiereConjuntoAjustes(uint8_t dir, uint8_t tabla, CIdentificadorAjustes& lista, int modo,
                                 int32_t hechos);
  // The bit state whose offset field is the key; false when none.
  bool BuscaEstadoBit(int32_t clave, DEF_AJUSTE* info) const;
  // Sets both sizes of the setting of that name.
  void FijaAjusteInfo(int32_t tamanio, const char* nombre);
  // Index of a set in the set table, -1 when absent (reported when informa).
  int32_t BuscaConjunto(int32_t n_conjunto, bool informa) const;
  // Index of a group in its set, -1 when absent (reported).
  int32_t BuscaGrupo(int32_t n_conjunto, int32_t n_grupo) const;
  // Marks the set, the group and the setting of that order; false (code 5)
  // when one of them is not in the set table.
  bool MarcaAjuste(int32_t n_conjunto, int32_t n_grupo, int32_t n_orden);
  // Clears every mark and transfer flag, then marks every setting the list
  // names; false when one could not be marked.
  bool MarcaAjustesPedidos(CIdentificadorAjustes& lista);
  // Adds the setting's group and unit to the set request while the answer
  // estimate allows; true when they are in it.
  bool AnadeGrupoUnidad(CNJAJS* cnj, DEF_AJUSTE& info);
  // True when the setting is of the request's set and its group and unit
  // are already asked.
  static bool EstaGrupoUnidadPedido(const CNJAJS& cnj, const DEF_AJUSTE& info);
  // The limit of a set request's answer estimate for this device.
  uint32_t MaximoRespuestaConjunto() const;
  // ---- end of the settings transfer ----

  // ---- Setting placement in group images (colocacion_ajustes.cpp) ----
  // Takes a setting's value out of its received group image, in local form.
  bool ExtraeAjuste(CNJAJS& cnj, const DEF_AJUSTE& info, CDatoAjuste* dato);
  // Writes a local value, in device form, into every received image of the
  // setting's group and unit; the value's valid flag afterwards.
  bool ColocaAjuste(CNJAJS& cnj, const DEF_AJUSTE& info, CDatoAjuste* dato);

 private:
  // The first byte and the size of a setting in one received image of its
  // group; false (and not transferred) when its set, group or order is not
  // in the set table or a setting before it lies past the image.
  bool UbicaAjuste(const GRUPO_UNIDAD_CNJ& e, const DEF_AJUSTE& info, bool extraccion, int64_t* inicio,
                   int64_t* tamanio) const;
  // A KVE device's channel sets go out with the bits of the channels its
  // model lacks cleared.
  void AjustaImagenKVE(uint8_t conjunto, GRUPO_UNIDAD_CNJ& e) const;

 public:
  // ---- end of the placement ----

  // ---- States (estados_p30.cpp) ----
  // Reads every state item of the list into its value; true when none failed.
  // leer 0 (a settings send) gives false at once. In a read, every item that
  // could not be read or converted ends with valido 0.
  bool PideEstados(uint8_t dir, CIdentificadorAjustes& estados, int leer);
  // The state image of the blocks the list's items lie in (protocol/
  // estados_p30.h); the other blocks are left unasked. True when every block
  // request succeeded; *error gets the service's error (1: no answer).
  bool PideValoresAjustes(uint8_t dir, CIdentificadorAjustes& estados, struct IMAGEN_ESTADO* imagen, int* error);
  // Takes a TPESNORMAL item's device value out of the image and converts it
  // into dato. False, with dato's valido cleared and the reason recorded, for
  // an item lying outside the image or in what the device did not send, or
  // whose value does not convert.
  bool ConvierteEstado(const DEF_AJUSTE& info, const struct IMAGEN_ESTADO& imagen, CDatoAjuste* dato);

 private:
  // GetAjusteInfo for a name known to exist; false without a word otherwise.
  bool InfoEstado(const char* nombre, DEF_AJUSTE* info) const;
  // Converts a state item's device value into dato by conversion.
  bool ConvierteValorEstado(const DEF_AJUSTE& info, int32_t conversion, CDatoAjuste* remoto, CDatoAjuste* dato) const;

 public:
  // ---- end of the states ----

  // ---- Logic and input/output configuration (logica_p30.cpp) ----
  // Reads or sends every entry of the logic list (logic blocks and
  // input/output configuration blocks) in three passes: input
  // configuration, output and LED configuration, the rest. Before a block
  // of kind TPAJLOGICACONAVISO changes, the user confirms the device's
  // front-panel option once per family; a cancel in the first two passes
  // ends the transfer. hechos grows by one per entry handled. False when
  // any entry failed (its valid flag cleared).
  bool GestionarPeticionLogicas(uint8_t dir, CIdentificadorAjustes& logicas, int modo, int32_t* hechos);
  // Reads one block into the value, in local form; false on failure.
  bool LeeLogica(uint8_t dir, CDatoAjuste* dato, const DEF_AJUSTE& info);
  // Sends one block from the value; true also when the device already holds
  // the same logic, or refuses a configuration because its front-panel
  // option is not selected.
  bool EnviaLogicas(uint8_t dir, CDatoAjuste* dato, const DEF_AJUSTE& info);
  // True when the device's logic block idESL (0 to 3) decodes to the same
  // cells as the program.
  bool ComparaLogica(int32_t idESL, const std::vector<uint8_t>& programa);
  // ---- end of the logic ----

  // ---- Tabulated data, orders, clock and ratios (datos_tabulados_p30.cpp, ordenes_p30.cpp) ----
  // The last part of the protocol text: the tabulated-data definitions, read
  // from what the earlier parts left. False (after a message) when one cannot
  // be read.
  bool LeerDatosTabuladosdePerfil(std::string_view texto);
  // True when exactly one definition has the acronym (exact comparison);
  // otherwise "n_veces=%d, acro_DT=%s" is shown and false.
  bool ExisteDatoTabulado(const char* acro_DT) const;
  // True when the first definition of the acronym has exactly one element of
  // that acronym; false without a definition, shown with any other count.
  bool ExisteElemDatoTabulado(const char* acro_DT, const char* acro_elem_DT) const;
  // The first definition of the acronym; null, reported ("FALSE"), when none.
  const DT_PRC* BuscaDatoTabulado(const char* acro_DT) const;
  const std::vector<DT_PRC>& datos_tabulados() const { return datos_tabulados_; }
  // Every record of the request's table (ASDU 78, selection 133, no times)
  // as rows, one value per element of the request. The rows are replaced
  // only once the answer holds records; an answer of no records, or of
  // records of length 0, gives true and leaves them. A refused answer leaves
  // code 34 (the service's error, or "ERR_PETICIONDATOSTABULADOS(LES)" for
  // records that do not fit the table's); no answer, code 1.
  bool PideDatosTabulados(uint8_t dir, TABLA_DT* peticion, std::vector<reg_y_selec>* filas);
  // Sends the named order: its local value converted to the device form goes
  // by the ASDU of its kind (120 or 121 for a plain order, FUN 100 on an XUM
  // device and 255 otherwise; 6 for the clock; 68 for the active table). The
  // service's result word; 1 when nothing was sent (not connected, unknown
  // order, code 26; failed conversion, valido 0 and code 13; another ASDU or
  // kind).
  uint16_t EjecutaOrden(const char* nombre, uint8_t dir, CDatoAjuste* valor);
  // The transformation ratios of the n state elements named (ASDU 220, the
  // table indexed by the device's magnitude numbers). *valores gets a new[]
  // array of n entries that the caller frees with delete[] (0 where not
  // found), encontrados[i] 1 where entry i was found. n of 0 is true at once;
  // no answer leaves code 1, another failure code 53, an empty table false
  // alone.
  bool PideRelacionesTransformacion(uint8_t dir, int32_t n, const char* const* nombres, uint32_t** valores,
                                    uint8_t* encontrados);
  // The services on this object's session and device, as they are.
  bool PideDatosTabuladosCP30(uint8_t selector, uint8_t inf, const uint8_t* tiempo1, const uint8_t* tiempo2,
                              uint8_t* formato, uint8_t* les, std::vector<uint8_t>* datos, int* error);
  uint16_t EjecutaOrdenCP30_A120(uint8_t inf, uint8_t dco, int* error);
  uint16_t EjecutaOrdenCP30_A121(uint8_t isc, uint8_t dco, uint8_t fun, int* error);
  int SincronizaHoraCP30_A006(const uint8_t* hora, int* error);
  bool PideRelacionesTransformacionCP30(std::vector<uint8_t>* datos, int* error);

 private:
  std::vector<DT_PRC> datos_tabulados_;

 public:
  // ---- end of the tabulated data, orders, clock and ratios ----

  // ---- Historical records (historicos_p30.cpp) ----
  // ---- end of the historical records ----

  // ---- Fault records (faltas_p30.cpp) ----
  // ---- end of the fault records ----

  // ---- Event records (sucesos_p30.cpp) ----
  // ---- end of the event records ----

  bool conexion_abierta() const { return conexion_abierta_ != 0; }
  bool perfil_cargado() const { return perfil_cargado_ != 0; }
  SESION_INT* sesion() const { return p_sesion_; }
  PAR_EQ* equipo() const { return p_par_eq_; }
  LOGICAL_DEVICE* LD() const { return m_handle_LD; }
  int32_t primera_senial_part() const { return primera_senial_part_; }
  int32_t segundo_recurso() const { return segundo_recurso_; }
  int32_t primera_mag_part() const { return primera_mag_part_; }
  int32_t cuarto_recurso() const { return cuarto_recurso_; }
  int32_t senial_nula_univ() const { return senial_nula_univ_; }
  int32_t senial_nula_part() const { return senial_nula_part_; }
  int32_t mag_nula_univ() const { return mag_nula_univ_; }
  int32_t mag_nula_part() const { return mag_nula_part_; }
  // The protocol block as read: blanks and comments removed, its first line
  // skipped.
  const std::string& bloque_protocolo() const { return bloque_protocolo_; }
  // The configuration file's text, blanks removed; empty without one.
  const std::string& texto_config() const { return texto_config_; }
  // The tables read from the protocol part.
  const TablasP30& tablas() const { return tablas_; }
  uint8_t cfg_por_senales() const { return tablas_.cfg_por_senales; }

 private:
  uint8_t conexion_abierta_ = 0;
  uint8_t perfil_cargado_ = 0;
  SESION_INT* p_sesion_ = nullptr;
  PAR_EQ* p_par_eq_ = nullptr;
  LOGICAL_DEVICE* m_handle_LD = nullptr;
  int32_t primera_senial_part_ = 0;
  int32_t segundo_recurso_ = 0;
  int32_t primera_mag_part_ = 0;
  int32_t cuarto_recurso_ = 0;
  int32_t mag_nula_univ_ = kMagNulaUniv;
  int32_t mag_nula_part_ = kMagNulaPart;
  int32_t senial_nula_univ_ = kSenialNulaUniv;
  int32_t senial_nula_part_ = kSenialNulaPart;
  int32_t pos_error_[3] = {};
  std::string bloque_protocolo_;
  std::string texto_config_;
  TablasP30 tablas_;
  // Item name -> (table, entry) for GetAjusteInfo; the first of a name wins.
  std::unordered_map<std::string, std::pair<int, int32_t>> indice_nombres_;

  bool LeePartes(const std::string& perfil, int32_t n_seniales, const REC_SEN* seniales, const char* path_perfil, bool con_config);
  void IndexaNombres();
};

// The text helpers of the profile reader.
// Removes every blank (0x20) and tab, quoted texts included.
std::string QuitaBlancos(const std::string& texto);
// Removes comments: from a '#' to the end of its line, or of the text.
std::string QuitaComentarios(const std::string& texto);
// The text between the end of the first opening marker and the first closing
// marker after it, comments removed; empty when either is missing.
std::string CapturaSeccion(const char* apertura, const char* cierre, const std::string& fuente);
// Cuts the text after the first occurrence of the line; false when it does
// not occur.
bool SaltaHasta(std::string& texto, const std::string& linea);
// The next line of what is left: the first run of characters other than line
// ends; empty when none is left.
std::string SiguienteLinea(const std::string& texto);
