#pragma once
// The application side of a device behind the relay: the state a PROCOME
// device keeps (settings images per set and table, the active table, state
// values, records, files, logic blocks, input/output configurations,
// transformation ratios, the synchrophasor configuration frame, the clock
// and the signal writes it received) and its answers to the ASDUs that ask
// for or change them. Its description comes from a small text file in data/
// that names a sample profile, whose settings sets give the images' sizes.
//
// Written from the wire format, apart from the program's code, like the
// relay's frame reader.

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/relay/rele_perfil.h"
#include "tests/relay/rele_tramas.h"

namespace rele {

// The messages of a multi-message answer: each ASDU gets the 6-octet header,
// the numbering octet (1 to 127, then 1 again; bit 7 on all but the last) and
// its share of `cuerpo`. The first message carries the body from its start;
// every later one repeats its first `repetidos` octets before going on.
std::vector<Bytes> TroceaRespuesta(const Bytes& cabecera, const Bytes& cuerpo, std::size_t repetidos);

// A device's configuration report (26 octets): identifier (20 octets), two
// unused, version (major * 100 + minor) and checksum, little-endian.
Bytes InformeConfiguracion(const std::string& identificador, int version, int checksum);
// A ZIP archive (made with minizip) holding one entry; empty on failure.
Bytes ZipConEntrada(const std::string& entrada, const Bytes& contenido);

// CRC-16/ARC, the relay's own.
uint16_t Crc16Arc(const uint8_t* p, std::size_t n);

class Equipo {
 public:
  // Reads a device description; false with the reason.
  bool Carga(const std::string& path, std::string* error);

  // The answers (class 1 data) to a user-data ASDU sent with confirmation.
  std::vector<Bytes> Atiende(const Bytes& asdu);
  // A user-data ASDU sent with no reply (the clock to every device).
  void AtiendeSinRespuesta(const Bytes& asdu);
  // The answer to urgent requests opened by this ASDU; none when the device
  // does not serve it that way.
  std::optional<std::vector<Bytes>> Urgente(const Bytes& asdu);

  // What the tests script. The next `veces` requests of the TypeID are
  // refused with the code (a TOO for sends, a CIN for orders and writes; for
  // a record request the cause of transmission of an answer without
  // records, 21 being a negative acknowledgement).
  // A refused order or table change (ASDU 120, 68) is answered with the
  // cause of transmission `cot` when it is not 0.
  void Rechaza(int type_id, int codigo, int veces, int cot = 0);
  // The requests of the TypeID the device has taken whole so far (a send of
  // several messages once its last message came).
  int64_t Atendidas(int type_id) const {
    const auto it = atendidas_.find(type_id);
    return it == atendidas_.end() ? 0 : it->second;
  }
  // The class 1 messages of the TypeID the device has handed out so far
  // (a poll said again with the same FCB is not counted again).
  int64_t Entregados(int type_id) const {
    const auto it = entregados_.find(type_id);
    return it == entregados_.end() ? 0 : it->second;
  }
  void NotaEntregado(int type_id) { ++entregados_[type_id]; }
  // The resets of the device's link count as requests of this TypeID of
  // none, for the commands that run after some ("tras <dir> reset <k>").
  static constexpr int kTipoReset = 256;
  void NotaReset() { ++atendidas_[kTipoReset]; }
  // The next `veces` requests of the TypeID get no data: they are confirmed
  // and the polls that follow find nothing (the link's negative
  // acknowledgement).
  void Niega(int type_id, int veces) { negativos_[type_id] = veces; }
  // The next `veces` requests are not served: the device is busy and has no
  // data for the polls that follow.
  void Ocupado(int veces) { ocupado_ = veces; }
  void FijaTablaActiva(int tabla) { tabla_activa_ = tabla; }
  // The state element of that name takes these octets (its type's size);
  // false when the profile has no such element or the size differs.
  bool PonValorEstado(const std::string& acro, const Bytes& octetos);
  // The same, and the element's value stays: it no longer varies.
  bool FijaValorEstado(const std::string& acro, const Bytes& octetos);
  std::optional<std::size_t> InicioEstado(const std::string& acro) const;
  int TamEstado(const std::string& acro) const;
  // The next answer to state block `bloque` (0 is the profile's first)
  // lacks its last `octetos` octets; false when the profile has no such
  // block.
  bool Acorta(int bloque, int octetos);
  // The file of that information number (ASDU 179) becomes these octets.
  void PonFichero(int inf, const Bytes& datos) { ficheros_[inf] = datos; }
  // The next `veces` requests of the file are refused (a negative
  // acknowledgement in place of the file).
  void RechazaFichero(int inf, int veces) { rechazos_fichero_[inf] = veces; }
  // The floats of the next synchrophasor data frame, in frame order (each
  // phasor's magnitude and angle, FREQ, DFREQ, the analog values); those not
  // given, and every later frame, follow the usual series.
  void FijaTramaSincrofasores(std::vector<float> valores) { proxima_trama_sf_ = std::move(valores); }
  // The synchrophasor configuration frame (INF 5) is answered empty.
  void RechazaCfgSincrofasores(bool si) { rechaza_cfg_sincrofasores_ = si; }
  // The information octets of the identification (ASDU 5) the description
  // gives: compatibility level, eight characters and four bytes.
  const std::optional<Bytes>& Identidad() const { return identidad_; }
  // Adds n pending records of the kind: its records again in turn, or
  // made-up octets of its size when it has none.
  bool Genera(int type_id, int inf, int n);
  // The disturbance record the device offers by the IEC 60870-5-103
  // procedure (ASDUs 24 to 31): sample k of channel ACC is ACC * 1000 + k
  // (16 bits), sent `por_asdu` values an ASDU 30.
  static uint16_t MuestraPerturbacion(int acc, int k) { return static_cast<uint16_t>(acc * 1000 + k); }

  // "ESTADO <hex>" (or "ESTADO -") for a query of the state (see the relay's
  // command list), "ERROR" for a query it does not know.
  std::string Consulta(std::istringstream& in);

  // A settings change that made the device restart (a "reinicio" setting of
  // the description took another value): how long its link stays silent and
  // how many confirmations then carry DFC. Taken once.
  bool TomaReinicio(int* ms_silencio, int* sondeos_dfc);
  // The link was reset: a new session. A send an earlier session left
  // unfinished is dropped when a new one starts with its first message.
  void NuevaSesion() { ++sesion_; }

 private:
  using ClaveImagen = std::tuple<int, int, int, int>;  // set, table, group, unit
  struct Registro {
    Bytes octetos;
    bool pendiente = true;  // not yet given by a pending selection
  };
  struct Registros {
    int formato = 0;
    int tam = 0;
    std::vector<Registro> lista;
  };
  struct Valores {
    int cuenta = 0;
    Bytes octetos;
  };
  struct Envio {
    int esperado = 1;
    bool roto = false;
    int64_t sesion = 0;  // the session (reset of the link) its first message came in
    std::vector<Bytes> cargas;
    std::vector<int> vsqs;
  };

  struct Perturbacion {
    bool hay = false;
    int fan = 0;
    int intervalo = 0;
    int noe = 0;
    int noc = 0;
    int por_asdu = 100;
    int too_fin = 35;  // TOO of the ASDU 31 that ends a channel
    std::map<int, std::tuple<float, float, float>> reales;  // ACC -> RPV, RSV, RFA
    std::vector<std::pair<int, Bytes>> marcas;  // one ASDU 29 each: TAP and triples
  };

  std::vector<Bytes> RespuestaPerturbacion(const Bytes& asdu);
  std::vector<Bytes> RespuestaParteDescriptor(const Bytes& asdu);
  std::vector<Bytes> RespuestaParteA229(const Bytes& asdu);
  bool LeeDescripcion(const std::string& path, int profundidad, std::string* error);
  bool LeePerfil(const std::string& path, std::string* error);
  void ConstruyeImagenes(std::size_t primer_conjunto);
  void ConstruyeEstados();
  std::optional<std::vector<Bytes>> RespuestaBloque(const Bytes& asdu);
  std::optional<int> Rechazo(int type_id);
  // The COT of the answer to that TypeID: its own, or the refusal's.
  uint8_t CotRespuesta(int type_id, bool rechazada) const;
  // An accepted order with an echo element writes its value there.
  void PonEcoOrden(int inf, uint8_t valor);
  std::vector<Bytes> AtiendeEnvio(const Bytes& asdu);
  std::vector<Bytes> FinOrdenOscilos(const Bytes& asdu, const Envio& envio);
  std::vector<Bytes> FinEnvio(const Bytes& asdu, const std::vector<Bytes>& cargas, bool roto);
  std::vector<Bytes> RespuestaConjunto(const Bytes& asdu);
  uint8_t RecibeConjunto(const std::vector<Bytes>& cargas, uint8_t* grs, uint8_t* unt);
  std::vector<Bytes> RespuestaValores(const Bytes& asdu);
  std::vector<Bytes> RespuestaRegistros(const Bytes& asdu);
  std::vector<std::size_t> Seleccion(const Bytes& asdu, Registros& r) const;
  std::optional<std::size_t> InicioHora(int type_id, int formato) const;
  Bytes CabeceraRespuesta(const Bytes& asdu, uint8_t type_id, uint8_t cot, uint8_t fun, uint8_t inf) const;
  // Whether committing the pending images changes a restarting setting.
  bool CambiaAjusteDeReinicio() const;

  int n_tablas_ = 0;
  int tabla_activa_ = 0;
  std::map<ClaveImagen, Bytes> imagenes_;
  std::set<ClaveImagen> variables_;  // images of a variable size (an event-enabling setting)
  // Files already read: a description that a session file and the device
  // file both include (the records) is read once.
  std::set<std::string> incluidos_;
  // State elements whose value steps through a list, one step each time the
  // block holding them is answered: status values that change over time.
  struct Variacion {
    std::string elemento;
    Bytes valores;  // the values one after another, each of the element's size
    std::size_t siguiente = 0;
  };
  std::vector<Variacion> variaciones_;
  std::map<ClaveImagen, Bytes> pendientes_;  // sent, waiting for the settings-change order
  PerfilProtocolo perfil_;
  Bytes estados_;  // the state image, the blocks one after another
  std::vector<std::size_t> inicios_estados_;  // where each state element starts
  std::map<int, int> acortes_;  // state block -> octets its next answer lacks
  std::map<std::tuple<int, int, int>, Valores> valores_;
  std::map<std::pair<int, int>, Registros> registros_;
  std::map<int, Bytes> ficheros_;
  std::map<int, Bytes> recibidos_;  // files sent to the device, by INF
  std::map<int, Bytes> logicas_;
  std::map<std::pair<int, int>, Bytes> configuraciones_;
  Bytes relaciones_;
  std::map<int, Bytes> sincrofasores_;
  uint32_t tramas_sincrofasores_ = 0;  // data frames made from the configuration
  bool rechaza_cfg_sincrofasores_ = false;  // the configuration frame is refused
  std::vector<float> proxima_trama_sf_;
  std::optional<Bytes> hora_;
  std::vector<std::string> seniales_;
  std::vector<std::string> ordenes_;
  std::map<int, int64_t> atendidas_;
  std::map<int, int64_t> entregados_;
  std::map<int, Envio> envios_;
  int64_t sesion_ = 0;  // resets of the link so far
  std::map<int, std::pair<int, int>> rechazos_;
  std::map<int, int> cots_rechazo_;
  // INF of an order -> its echo state elements, each with the octet it
  // takes (-1: the order's own value).
  std::multimap<int, std::pair<std::string, int>> ecos_orden_;
  std::map<int, int> negativos_;
  std::map<int, int> rechazos_fichero_;
  std::optional<Bytes> identidad_;
  int ocupado_ = 0;
  // The settings whose change restarts the device, and how the restart
  // looks on the link.
  std::vector<std::string> ajustes_reinicio_;
  int ms_reinicio_ = 0;
  int dfc_reinicio_ = 0;
  bool reinicio_ = false;
  Perturbacion perturbacion_;
  // Oscillography records kept by the device: the lists by ASDU (123 or 228)
  // with their first octet, the COMTRADE parts by record number and kind
  // ("cfg", "dat", "hdr"), and the ASDU 229 parts by INF with the length
  // announced (none: their size).
  std::map<int, Bytes> listas_oscilos_;
  std::map<std::pair<int, std::string>, Bytes> partes_oscilo_;
  std::map<int, std::pair<std::optional<uint32_t>, Bytes>> partes_a229_;
  Bytes registro_xum_;  // the XUM-kind record, as the device sends it
  std::optional<Bytes> registro_puq_;  // the PUQ-kind record, and the length announced (none: its size)
  std::optional<uint32_t> longitud_puq_;
};

}  // namespace rele
