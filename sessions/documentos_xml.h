#pragma once
// The XML documents of a device (settings, records and tabulated data) as
// the session dispatchers reach them. The XML layer sits above the sessions,
// so it fills this table at start-up; a member it leaves empty fails, and the
// dispatchers report that failure like any other.

#include <cstdint>
#include <vector>

#include "comms/sesiones.h"
#include "model/datos_tabulados.h"
#include "model/oscilos.h"
#include "model/registros.h"

struct LOGICAL_DEVICE;

// How CreaDocumentoXML opens the device's document.
constexpr int32_t XML_PLANTILLA = 1;       // from the device's template
constexpr int32_t XML_FICHERO = 2;         // the given file
constexpr int32_t XML_COPIA_TRABAJO = 4;   // the given file copied onto the work file

struct DOCUMENTOS_XML {
  // 1 when the document of the entry opened.
  int32_t (*CreaDocumentoXML)(PAR_EQ* equipo, const char* path, int32_t modo, bool fileset) = nullptr;
  void (*DestruyeDocumentoXML)(PAR_EQ* equipo) = nullptr;
  // The XML engine's last result code.
  int32_t (*DameEstadoXML)() = nullptr;

  bool (*EscribeAjustesXML)(PAR_EQ* equipo, LOGICAL_DEVICE* p_LD, uint8_t* buffer, int32_t tam) = nullptr;
  bool (*ExportaSucesosXML)(PAR_EQ* equipo, LOGICAL_DEVICE* p_LD) = nullptr;
  bool (*ExportaFaltasXML)(PAR_EQ* equipo, LOGICAL_DEVICE* p_LD) = nullptr;
  bool (*ExportaHistoricosXML)(PAR_EQ* equipo, LOGICAL_DEVICE* p_LD) = nullptr;
  // The rows written, -1 on failure.
  int32_t (*ExportaDatosTabuladosXML)(PAR_EQ* equipo, LOGICAL_DEVICE* p_LD, const TABLA_DT* tabla,
                                      const std::vector<reg_y_selec>* filas) = nullptr;

  bool (*ImportaAjustesXML)(PAR_EQ* equipo, LOGICAL_DEVICE* p_LD) = nullptr;
  bool (*ImportaSucesosXML)(PAR_EQ* equipo, LOGICAL_DEVICE* p_LD) = nullptr;
  bool (*ImportaFaltasXML)(PAR_EQ* equipo, LOGICAL_DEVICE* p_LD) = nullptr;
  bool (*ImportaHistoricosXML)(PAR_EQ* equipo, LOGICAL_DEVICE* p_LD) = nullptr;
  int32_t (*ImportaDatosTabuladosXML)(PAR_EQ* equipo, LOGICAL_DEVICE* p_LD, TABLA_DT* tabla,
                                      std::vector<reg_y_selec>* filas) = nullptr;
};

void FijaDocumentosXML(const DOCUMENTOS_XML& d);
const DOCUMENTOS_XML& DocumentosXML();
