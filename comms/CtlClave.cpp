/*
 * Holds one login password, with a user name when the type calls for it, and decides how long it
 * may be used. A typed text enters through set_Clave and is usable at once with no time limit;
 * ValidarClave starts the clock, ExisteClaveYRenueva restarts it, and ExisteClave only checks it.
 * No timer runs: expiry is noticed when one of those two checks is made. Both public payload calls
 * go through DamePayload, which lays the texts out in fixed fields. The clock is shared by all
 * objects.
 */
#include "comms/CtlClave.h"

#include <atomic>
#include <chrono>
#include <cstring>

#include "core/TraceMaker.h"
#include "core/avisos.h"

namespace {

int64_t SegundosSistema() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::atomic<CCtlClave::RelojSegundos> g_reloj{nullptr};

int64_t Ahora() {
  // Read once, so that the null test and the call see the same pointer even if FijaReloj changes
  // it in between.
  CCtlClave::RelojSegundos reloj = g_reloj.load();
  return reloj != nullptr ? reloj() : SegundosSistema();
}

// A wipe the compiler may not drop as a dead store.
void Borra(uint8_t* bytes, std::size_t n) {
  volatile uint8_t* p = bytes;
  for (std::size_t i = 0; i < n; ++i) p[i] = 0;
}

std::size_t LongitudTexto(const uint8_t* texto, std::size_t maximo) {
  std::size_t n = 0;
  while (n < maximo && texto[n] != 0) ++n;
  return n;
}

}  // namespace

void CCtlClave::FijaReloj(RelojSegundos reloj) {
  g_reloj.store(reloj);
}

CCtlClave::CCtlClave() {
  std::memset(clave, 0, sizeof clave);
  std::memset(usuario, 0, sizeof usuario);
}

CCtlClave::~CCtlClave() {
  valida = 0;
  temporizada = 0;
  Borra(clave, sizeof clave);
  Borra(usuario, sizeof usuario);
}

// The first type other than 0 stays: a later, different one goes to the assertion and is not
// stored. A 0 leaves the type as it is.
void CCtlClave::TomaTypeID(uint8_t type_id) {
  if (type_id == 0) return;
  if (TypeID == 0) {
    TypeID = type_id;
  } else {
    ASERCION_TEXTO(TypeID == type_id, "this->TypeID==_TypeID");
  }
}

void CCtlClave::set_Clave(uint8_t type_id, const uint8_t* clave_nueva, const uint8_t* usuario_nuevo) {
  TrazaPrintf("%s(), TypeID=%d", "CCtlClave::set_Clave", type_id);
  if (type_id == TYPEID_CLAVE) ASERCION(usuario_nuevo == nullptr);
  if (type_id == TYPEID_USUARIO_CLAVE) ASERCION(usuario_nuevo != nullptr);
  if (clave_nueva != nullptr) {
    std::memcpy(clave, clave_nueva, sizeof clave);
  } else {
    Borra(clave, sizeof clave);
  }
  if (type_id == TYPEID_USUARIO_CLAVE && usuario_nuevo != nullptr) {
    std::memcpy(usuario, usuario_nuevo, sizeof usuario);
  } else {
    Borra(usuario, sizeof usuario);
  }
  TomaTypeID(type_id);
  valida = 1;
  temporizada = 0;
}

bool CCtlClave::ExisteClave(uint8_t type_id) {
  TrazaPrintf("Entra en __FUNCTION__=%s()", "CCtlClave::ExisteClave");
  TomaTypeID(type_id);
  if (valida == 0) return false;
  if (temporizada == 0) return true;
  // With `timeout` at 600, an age of 600 seconds still passes and 601 does not. `instante` is left
  // alone, so asking does not prolong the password.
  if (static_cast<double>(Ahora() - instante) > timeout) {
    valida = 0;
    return false;
  }
  return true;
}

void CCtlClave::ExisteClaveYRenueva() {
  if (valida == 0) return;
  if (temporizada != 0 && static_cast<double>(Ahora() - instante) > timeout) {
    valida = 0;
    temporizada = 0;
    return;
  }
  instante = Ahora();
}

void CCtlClave::ValidarClave() {
  TrazaPrintf("%s(), this->TypeID=%d", "CCtlClave::ValidarClave", TypeID);
  // Without a type DamePayload could build no login, so nothing is marked valid.
  if (TypeID == 0) return;
  instante = Ahora();
  valida = 1;
  temporizada = 1;
}

void CCtlClave::InValidarClave() {
  TrazaPrintf("%s(), this->TypeID=%d", "CCtlClave::InValidarClave", TypeID);
  valida = 0;
  temporizada = 0;
}

// Type 116 fills 8 bytes with the password; type 216 fills 64, the user in bytes 0 to 31 and the
// password in 32 to 63. Longer stored texts are cut to their field, and a text that fills it has
// no ending zero. On failure only `longitud` is written, as 0.
bool CCtlClave::DamePayload(bool con_espacios, uint8_t* payload, std::size_t tam_payload, int* longitud,
                            uint8_t* type_id, uint8_t* cot) const {
  if (longitud != nullptr) *longitud = 0;
  if (TypeID != TYPEID_CLAVE && TypeID != TYPEID_USUARIO_CLAVE) {
    ASERCION_TEXTO(false, "TypeID==116 || TypeID==216");
    return false;
  }
  if (payload == nullptr || tam_payload < static_cast<std::size_t>(TAM_PAYLOAD_CLAVE)) {
    ASERCION_TEXTO(false, "tam_payload >= 64");
    return false;
  }
  int n = 0;
  if (!con_espacios) {
    // The stored bytes as they are: the texts are kept zero-padded.
    if (TypeID == TYPEID_CLAVE) {
      n = 8;
      std::memcpy(payload, clave, 8);
    } else {
      n = 64;
      std::memcpy(payload, usuario, 32);
      std::memcpy(payload + 32, clave, 32);
    }
  } else if (TypeID == TYPEID_CLAVE) {
    n = 8;
    std::memset(payload, ' ', 8);
    // Copies up to the first zero, so the blanks laid before remain behind the text: a password of
    // 3 characters goes out followed by 5 blanks.
    std::memcpy(payload, clave, LongitudTexto(clave, 8));
  } else {
    n = 64;
    std::memset(payload, ' ', 64);
    std::memcpy(payload, usuario, LongitudTexto(usuario, 32));
    std::memcpy(payload + 32, clave, LongitudTexto(clave, 32));
  }
  if (longitud != nullptr) *longitud = n;
  if (type_id != nullptr) *type_id = TypeID;
  if (cot != nullptr) *cot = TypeID;
  return true;
}

bool CCtlClave::DameClaveConCeros(uint8_t* payload, std::size_t tam_payload, int* longitud, uint8_t* type_id,
                                  uint8_t* cot) const {
  return DamePayload(false, payload, tam_payload, longitud, type_id, cot);
}

bool CCtlClave::DameClaveConEspacios(uint8_t* payload, std::size_t tam_payload, int* longitud, uint8_t* type_id,
                                     uint8_t* cot) const {
  return DamePayload(true, payload, tam_payload, longitud, type_id, cot);
}
