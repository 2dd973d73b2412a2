// Feeds arbitrary bytes as the settings file a fileSet export completes:
// the settings it holds are copied into the template, described as
// GETFILESETWITHDESC describes them, and the others written from a small
// device. Whatever the bytes, the export either saves a file that reads back
// as XML or answers false; a file that does not parse leaves the document
// released with the parser's reason. The given file is never written.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/LineaComandos.h"
#include "core/globales.h"
#include "files/fileset_xml.h"
#include "files/motor_xml.h"
#include "fuzz/fuzz_comun.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/recursos.h"

namespace {

constexpr char kPlantilla[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fileSetVANTOR>\n\t<model></model>\n\t<magoffset></magoffset>\n"
    "\t<vantor_Settings xmlns=\"urn:vantor:setara:settings\"></vantor_Settings>\n</fileSetVANTOR>";

GRUPO_AJUSTES* Grupo(LOGICAL_DEVICE* ld, GRUPO_AJUSTES* padre, const char* acro) {
  auto* g = NuevoRegistro<GRUPO_AJUSTES>();
  std::snprintf(g->acro_agr_ajs, sizeof g->acro_agr_ajs, "%s", acro);
  g->p_LD = ld;
  g->p_padre = padre;
  if (padre != nullptr) {
    g->nivel = padre->nivel + 1;
    AnadeHijoAgr(&padre->hijos, &padre->num_elems_agr_aju, D_GRUPO_AJUSTES, g);
  }
  return g;
}

// A bool with a value in every copy, its options "No" and "Si".
void Bool(LOGICAL_DEVICE* ld, GRUPO_AJUSTES* padre, const char* acro, bool tablas) {
  auto* a = NuevoRegistro<NODO_AJUSTE>();
  std::snprintf(a->acro_aju, sizeof a->acro_aju, "%s", acro);
  a->p_LD = ld;
  a->p_grp_aju = padre;
  a->nivel = padre->nivel + 1;
  a->tiene_tablas = tablas;
  a->tipo_aj = DBOOL;
  a->seleccionado = true;
  auto* r = NuevoRegistro<ADIC_BOOL>();
  std::snprintf(r->texto_0, sizeof r->texto_0, "%s", "No");
  std::snprintf(r->texto_1, sizeof r->texto_1, "%s", "Si");
  r->p_datos_PC = NuevoRegistro<uint8_t>(2);
  r->p_datos_Rele = NuevoRegistro<uint8_t>(2);
  r->p_datos_PC[1] = 1;
  a->bits_valor_PC = tablas ? 3u : 1u;
  a->inf_adic.p = r;
  AnadeHijoAgr(&padre->hijos, &padre->num_elems_agr_aju, D_AJUSTE, a);
}

// Two tables: "A" (tables) and "B" (none); FILESET 10 and 11 for them and a
// multi-signal group 150 of both; signal "S" is number 1.
LOGICAL_DEVICE* Dispositivo() {
  LOGICAL_DEVICE* ld = CreaLD();
  ld->n_tablas = 2;
  ld->cur_tab = 0;
  std::snprintf(ld->nombre_asteriscos_x, sizeof ld->nombre_asteriscos_x, "%s", "LPDF7200");
  ld->p_grp_ajs = Grupo(ld, nullptr, "AJS");
  GRUPO_AJUSTES* g = Grupo(ld, ld->p_grp_ajs, "AJS\\G");
  Bool(ld, g, "A", true);
  Bool(ld, g, "B", false);
  ld->n_rec_sens = 1;
  ld->p_rec_sens = NuevoRegistro<REC_SEN>(1);
  ld->p_rec_sens[0].num_sen_univ = 1;
  std::snprintf(ld->p_rec_sens[0].acronimo, sizeof ld->p_rec_sens[0].acronimo, "%s", "S");
  const char* entradas[][3] = {{"10", "A", ""}, {"11", "B", "NULL"}, {"150", "A", "CONVERTMULTISIGUID"},
                               {"150", "B", "CONVERTMULTISIGUID"}};
  ld->n_fileset = 4;
  ld->p_fileset = NuevoRegistro<ENTRADA_FILESET>(4);
  for (int i = 0; i < 4; ++i) {
    std::snprintf(ld->p_fileset[i].codigo, sizeof ld->p_fileset[i].codigo, "%s", entradas[i][0]);
    std::snprintf(ld->p_fileset[i].acro_ajuste, sizeof ld->p_fileset[i].acro_ajuste, "%s", entradas[i][1]);
    std::snprintf(ld->p_fileset[i].conversion, sizeof ld->p_fileset[i].conversion, "%s", entradas[i][2]);
    ld->p_fileset[i].numero = i == 3 ? 1 : 0;
  }
  return ld;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  fuzz::Entorno& entorno = fuzz::Entorno::Obten();
  const std::string fuente = entorno.Escribe("fuente.xml", datos, n);
  static const std::string plantilla =
      entorno.Escribe("docSET.xml", reinterpret_cast<const uint8_t*>(kPlantilla), sizeof kPlantilla - 1);
  static LOGICAL_DEVICE* ld = Dispositivo();
  static CLineaComandos linea;
  linea.SetComando("GETFILESETWITHDESC");
  FijaLineaComandosPrograma(&linea);
  PathDtdXml() = plantilla;  // the engine opens nothing without one

  CMeltrixXML doc;
  if (!doc.Abre(ld, nullptr, plantilla.c_str(), XML_MODO_FICHERO, true)) __builtin_trap();
  const std::string salida = (entorno.Carpeta() / "salida" / "fileset.xml").string();
  std::remove(salida.c_str());
  doc.path_documento = salida;
  if (ExportaFileSet(doc, fuente.c_str())) {
    CMeltrixXML releido;
    if (!releido.Abre(nullptr, nullptr, salida.c_str(), XML_MODO_FICHERO, false)) __builtin_trap();
  } else if (EstadoXML().codigo == XML_ERROR_PARSER) {
    if (doc.p_documento != nullptr || !doc.path_documento.empty()) __builtin_trap();
  }
  // The given file is only read.
  std::FILE* fp = std::fopen(fuente.c_str(), "rb");
  if (fp == nullptr) __builtin_trap();
  std::string leido;
  char buffer[4096];
  for (std::size_t r; (r = std::fread(buffer, 1, sizeof buffer, fp)) > 0;) leido.append(buffer, r);
  std::fclose(fp);
  if (leido != std::string(reinterpret_cast<const char*>(datos), n)) __builtin_trap();
  FijaLineaComandosPrograma(nullptr);
  entorno.Olvida();
  return 0;
}
