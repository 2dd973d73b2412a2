#pragma once
// The request list of a device: parallel arrays through which a device
// operation names the values it wants read, sent or executed, and through
// which the answering side hands the values back and marks which arrived.
//
// The list keeps the limits of the fixed record it stands for (32,768
// elements, 1 MiB of names, 16 MiB of data) and its '*' filling, but its
// storage grows as it fills: a session may hold 255 devices, and the full
// areas of every device would not fit in memory.

#include <cstddef>
#include <cstdint>
#include <vector>

class CRecEnv {
 public:
  static constexpr int32_t MAX_REC_ENV_ELEMS = 32768;
  static constexpr int32_t MAX_REC_ENV_ACROS = 1048576;
  static constexpr int32_t MAX_REC_ENV_DATOS = 16777216;

  CRecEnv();
  CRecEnv(const CRecEnv&) = delete;
  CRecEnv& operator=(const CRecEnv&) = delete;

  // Empties the list: count and offsets 0, status bytes, lengths and both
  // areas filled with '*'.
  void Inicializa();
  // Appends one element: its name, the length of its data slot and the bytes
  // to copy into it (none: the slot only is reserved and keeps its '*'). A
  // missing name adds nothing. Crossing a limit is reported, once for each
  // limit until the list is emptied; an element that does not fit is
  // dropped (and counted), so nothing is written outside the areas.
  void AnadeElemento(const char* p_acro, int32_t tam_dato, const void* p_dato);

  // For a list that never goes to a device (the check of a whole settings
  // file, the export of one): the limits raised to the ones below, so that
  // every value of the largest model fits. The storage still grows only as
  // the list fills; Inicializa brings back the record's own limits.
  static constexpr int32_t MAX_AMPLIADA_ELEMS = 1 << 21;
  static constexpr int32_t MAX_AMPLIADA_ACROS = 1 << 26;
  static constexpr int32_t MAX_AMPLIADA_DATOS = 1 << 28;
  void AmpliaLimites();
  // Elements dropped since the list was last emptied because they did not
  // fit: a caller that needs the whole list refuses to go on with part of it.
  int32_t descartados() const { return descartados_; }

  int32_t ind_gen() const { return ind_gen_; }
  int32_t offset_acros() const { return offset_acros_; }
  int32_t offset_datos() const { return offset_datos_; }

  // The parallel arrays, indexed 0 to ind_gen() - 1, for the answering side.
  // Valid until the next AnadeElemento or Inicializa.
  uint8_t* recibidos() { return recibidos_.data(); }
  const uint8_t* recibidos() const { return recibidos_.data(); }
  const int32_t* tam_datos() const { return tam_datos_.data(); }
  char* const* p_acros() const { return p_acros_.data(); }
  uint8_t* const* p_datos() const { return p_datos_.data(); }

  // The areas as allocated so far; bytes not written read '*'.
  const char* acros() const { return acros_.data(); }
  std::size_t tam_acros() const { return acros_.size(); }
  const uint8_t* datos() const { return datos_.data(); }
  std::size_t tam_datos_area() const { return datos_.size(); }
  // Room for status bytes and lengths allocated so far.
  std::size_t capacidad_elems() const { return recibidos_.size(); }

 private:
  void AseguraElems(std::size_t n);
  void AseguraAcros(std::size_t n);
  void AseguraDatos(std::size_t n);

  int32_t ind_gen_ = 0;
  int32_t offset_acros_ = 0;
  int32_t offset_datos_ = 0;
  int32_t descartados_ = 0;
  // The limits in force, and which of them was reported in this filling.
  int32_t max_elems_ = MAX_REC_ENV_ELEMS;
  int32_t max_acros_ = MAX_REC_ENV_ACROS;
  int32_t max_datos_ = MAX_REC_ENV_DATOS;
  bool avisado_elems_ = false;
  bool avisado_acros_ = false;
  bool avisado_datos_ = false;
  std::vector<uint8_t> recibidos_;
  std::vector<int32_t> tam_datos_;
  std::vector<char*> p_acros_;
  std::vector<uint8_t*> p_datos_;
  // Offsets of each element's name and slot: the pointers are rebuilt from
  // them when an area moves as it grows.
  std::vector<int32_t> off_acro_;
  std::vector<int32_t> off_dato_;
  std::vector<char> acros_;
  std::vector<uint8_t> datos_;
};
