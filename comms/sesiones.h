#pragma once
// The records through which every layer below the user interface knows a
// session and its devices: the session kind, the session record with its
// channel block, and one entry per device opened on the line. The session
// manager creates, lists and frees them; they sit beside the channel because
// the link's login and orders read them.

#include <climits>
#include <cstdint>
#include <list>
#include <vector>

#include "comms/DatosCom.h"
#include "model/matricula.h"

class CProtocoloP30;  // the protocol object of a device
class CMeltrixXML;    // the XML document open for a device
class CCtlClave;      // the device password cache

enum TIPO_SESION : int32_t {
  SES_SIMULACION = 0,  // simulated devices
  SES_PROCOME30 = 1,   // live devices over a channel
  SES_EMULACION = 2,   // device models without a line
};

constexpr int MAX_CHKS_COMPATIBLES = 255;

// One device entry per opened address.
struct PAR_EQ {
  uint8_t dir = 0;               // link address, 0 to 254
  char nombre_largo[64] = {};    // "%03d.%s": address and identifier
  char nombre[64] = {};          // the same; the key by which a device finds its entry
  void* p_list_BP = nullptr;     // the device's loaded profile (its block list)
  bool hay_cfp = false;
  char path_cfp[PATH_MAX] = {};  // any path the system takes
  POS_INF_MATRICULA pos_inf_matricula[NUM_POS_MATRICULA] = {};
  CProtocoloP30* p_protocolo = nullptr;  // owned by the entry
  CMeltrixXML* p_xml = nullptr;          // written only by the XML facade
  char path_prp[PATH_MAX] = {};
  int32_t num_chks_compatibles = 0;
  int32_t chks_compatibles[MAX_CHKS_COMPATIBLES] = {};
  char identificador[64] = {};  // the device's model code
  char ident_config[34] = {};   // identity of the device configuration
  CCtlClave* p_ctl_clave = nullptr;  // owned by the entry (live sessions)
  char clave[24] = {};               // access code typed at the simulator's prompt
};

// The line's questions go to this entry's device now (see `dir_en_linea`).
inline void NotaEquipoEnLinea(DatosCom* datos, const PAR_EQ* equipo) {
  datos->dir_en_linea = equipo->dir;
  datos->clave_en_linea = equipo->p_ctl_clave;
}
// The entry's password cache is freed: a line that named it names none.
inline void OlvidaEquipoEnLinea(DatosCom* datos, const PAR_EQ* equipo) {
  if (datos == nullptr || equipo == nullptr || datos->dir_en_linea != equipo->dir) return;
  if (datos->clave_en_linea != equipo->p_ctl_clave) return;
  datos->dir_en_linea = -1;
  datos->clave_en_linea = nullptr;
}

// The device entries of a session in address order.
using LISTA_PAR_EQ = std::vector<PAR_EQ*>;

struct SESION_INT {
  char nombre[128] = {};
  char descripcion[1024] = {};
  TIPO_SESION tipo = SES_SIMULACION;  // fixed at creation
  DatosCom datos_com;                 // meaningful for live sessions only
  LISTA_PAR_EQ* p_equipos = nullptr;  // owned by the session
};

// The open sessions of the program in the order they were opened. The
// session manager keeps the one list and its sessions; the user interface
// only reads it.
using LISTA_SESIONES = std::list<SESION_INT*>;

// The entry whose key equals the text exactly, or none. The position of the
// last entry found is remembered per list, so that the many questions of one
// device model's build find it at once.
PAR_EQ* BuscaEquipoSesion(const char* nombre, const LISTA_PAR_EQ* lista);
