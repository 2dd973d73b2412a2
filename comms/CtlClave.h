#pragma once
// The password cache of one device entry: what the user typed for the
// device's login, whether the device accepted it, and its expiry after a
// period without use.

#include <cstddef>
#include <cstdint>

constexpr int TAM_CLAVE_EQUIPO = 128;
constexpr uint8_t TYPEID_CLAVE = 116;          // password only
constexpr uint8_t TYPEID_USUARIO_CLAVE = 216;  // user and password
constexpr int TAM_PAYLOAD_CLAVE = 64;          // room a login payload needs

class CCtlClave {
 public:
  // Seconds of a monotonic clock; a test installs its own (null: the system's).
  using RelojSegundos = int64_t (*)();
  static void FijaReloj(RelojSegundos reloj);

  CCtlClave();
  // Clears the flags and overwrites both texts.
  virtual ~CCtlClave();
  CCtlClave(const CCtlClave&) = delete;
  CCtlClave& operator=(const CCtlClave&) = delete;

  // Stores what the user typed: 116 with no user, 216 with one; 128 bytes of
  // each buffer are taken. Valid, not timed.
  void set_Clave(uint8_t type_id, const uint8_t* clave, const uint8_t* usuario);
  // True when a usable password is held: always once typed, and once accepted
  // while no more than `timeout` seconds have passed since the last use.
  bool ExisteClave(uint8_t type_id);
  // Before each order: an expired password is dropped, a valid one renewed.
  void ExisteClaveYRenueva();
  // The device accepted the password: its validity time starts.
  void ValidarClave();
  // The device asked again: the password is no longer usable.
  void InValidarClave();

  // The login payload, zero-padded or blank-padded, into `payload` (at least
  // 64 bytes); its length (8 or 64), and the TypeID and cause of transmission
  // of the answer (both the cached TypeID). False when no TypeID is known.
  bool DameClaveConCeros(uint8_t* payload, std::size_t tam_payload, int* longitud, uint8_t* type_id,
                         uint8_t* cot) const;
  bool DameClaveConEspacios(uint8_t* payload, std::size_t tam_payload, int* longitud, uint8_t* type_id,
                            uint8_t* cot) const;

  uint8_t clave[TAM_CLAVE_EQUIPO];
  uint8_t usuario[TAM_CLAVE_EQUIPO];
  uint8_t TypeID = 0;
  double timeout = 600.0;
  uint8_t valida = 0;
  uint8_t temporizada = 0;
  int64_t instante = 0;

 private:
  void TomaTypeID(uint8_t type_id);
  bool DamePayload(bool con_espacios, uint8_t* payload, std::size_t tam_payload, int* longitud, uint8_t* type_id,
                   uint8_t* cot) const;
};
