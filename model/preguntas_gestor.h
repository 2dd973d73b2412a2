#pragma once
// The profile questions the device builders ask the session manager, which
// answers them from the device's profile for every kind of session. The
// session manager lives above the model: it gives its members here at
// start-up (FijaPreguntasGestor). Until then, and for a member it leaves
// empty, every question gets the empty answer (0, an empty text, no block)
// and a notice goes nowhere.
//
// Every question names the device by its key ("%03d.%s", clave_LD) and its
// session. Texts are written cut to the room given and always terminated.

#include <cstddef>
#include <cstdint>

struct SESION_INT;
struct CAB_ESTADOS_CONCATENADOS;

struct PREGUNTAS_GESTOR {
  // ---- settings
  int32_t (*NivelAjuste)(const char* acro, const char* clave, SESION_INT* ses) = nullptr;
  void (*TextoAjuste)(char* texto, std::size_t tam, const char* acro, const char* clave, SESION_INT* ses) = nullptr;
  // The unit acronym.
  void (*Texto2Ajuste)(char* texto, std::size_t tam, const char* acro, const char* clave, SESION_INT* ses) = nullptr;
  bool (*AjusteTieneTablas)(const char* acro, const char* clave, SESION_INT* ses) = nullptr;
  // The setting type (tipo_aj).
  int32_t (*AtributoAjuste)(const char* acro, const char* clave, SESION_INT* ses) = nullptr;
  uint8_t* (*AdicAjuste)(int32_t* tam, const char* acro, const char* clave, SESION_INT* ses) = nullptr;
  // Tells the device's protocol object the new device size of a setting.
  void (*FijaAjusteInfo)(const char* acro, int32_t tam, const char* clave, SESION_INT* ses) = nullptr;

  // ---- status elements
  int32_t (*NivelEstado)(const char* acro, const char* clave, SESION_INT* ses) = nullptr;
  void (*TextoEstado)(char* texto, std::size_t tam, const char* acro, const char* clave, SESION_INT* ses) = nullptr;
  // The unit acronym.
  void (*Texto2Estado)(char* texto, std::size_t tam, const char* acro, const char* clave, SESION_INT* ses) = nullptr;
  int32_t (*AtributoEstado)(const char* acro, const char* clave, SESION_INT* ses) = nullptr;
  int32_t (*TipoEstado)(const char* acro, const char* clave, SESION_INT* ses) = nullptr;
  // The selector setting of a "UNIDBIT" unit, and the texts of its values 0
  // and 1.
  void (*TextoAdicEstado)(char* texto, std::size_t tam, const char* acro, const char* clave,
                          SESION_INT* ses) = nullptr;
  void (*TextoBitEstado)(int valor, char* texto, std::size_t tam, const char* acro, const char* clave,
                         SESION_INT* ses) = nullptr;
  // The settings that choose a "UNIDGRUPO" unit and the referenced settings:
  // their counts, and the acronyms written into at most max entries (the
  // number written is returned).
  int32_t (*NumTextosEstado)(const char* acro, const char* clave, SESION_INT* ses) = nullptr;
  int32_t (*NumAcrosUnidGrupoEstado)(const char* acro, const char* clave, SESION_INT* ses) = nullptr;
  int32_t (*TextosEstado)(char (*acros)[96], int32_t max, const char* acro, const char* clave,
                          SESION_INT* ses) = nullptr;
  int32_t (*AcrosUnidGrupoEstado)(char (*acros)[96], int32_t max, const char* acro, const char* clave,
                                  SESION_INT* ses) = nullptr;
  // The packed additional information (C allocator; the caller frees it) and
  // its size; null when there is none.
  uint8_t* (*AdicEstado)(int32_t* tam, const char* acro, const char* clave, SESION_INT* ses) = nullptr;

  // ---- actions
  int32_t (*NivelAccion)(const char* acro, const char* clave, SESION_INT* ses) = nullptr;
  int32_t (*CodigoAccion)(const char* acro, const char* clave, SESION_INT* ses) = nullptr;
  uint8_t* (*AdicAccion)(int32_t* tam, const char* acro, const char* clave, SESION_INT* ses) = nullptr;

  // ---- the protocol profile, asked by the consistency check of a built model
  // The protocol set of a setting into *conjunto; false (left as it was) when
  // the protocol profile does not describe the setting.
  bool (*ConjuntoAjuste)(int32_t* conjunto, const char* acro, const char* clave, SESION_INT* ses) = nullptr;
  // The protocol position text of an element; 0 when the protocol profile
  // has none (which it reports).
  int32_t (*OffsetAjuste)(char* texto, std::size_t tam, const char* acro, const char* clave,
                          SESION_INT* ses) = nullptr;
  bool (*ExisteDatoTabulado)(const char* acro_DT, const char* clave, SESION_INT* ses) = nullptr;
  bool (*ExisteElemDatoTabulado)(const char* acro_DT, const char* acro_elem, const char* clave,
                                 SESION_INT* ses) = nullptr;

  // ---- settings shown with status elements
  // The profile's ESTADOS_CONCATENADOS block: the profile's own record, which
  // lives as long as the profile is loaded; null when it has none.
  const CAB_ESTADOS_CONCATENADOS* (*EstadosConcatenados)(const char* clave, SESION_INT* ses) = nullptr;

  // ---- protocol description of a setting (value texts)
  // The device data kind (IDTipoDatoRemoto) and the text of the setting's
  // protocol description; false, both left as they were, when there is none.
  // texto goes to the protocol layer with what it holds, so a caller can
  // tell whether the description wrote it.
  bool (*TipoDatoAjuste)(int32_t* id_tipo_remoto, char* texto, std::size_t tam, const char* acro, const char* clave,
                         SESION_INT* ses) = nullptr;
};

// Installs the members given; an empty record takes them all away again.
void FijaPreguntasGestor(const PREGUNTAS_GESTOR& preguntas);
// The installed members, every one callable (the empty answer stands in for
// a missing one).
const PREGUNTAS_GESTOR& PreguntasGestor();
