// Feeds arbitrary bytes to the XML document engine as a file, opened as the
// given file and as a work copy, and checked as a settings file against a
// small schema. Whatever the bytes, opening must either give
// an open document with a root or leave the object closed with the parser's
// reason; it never reads past the file, nor anything the file names. An
// open document then takes a small device's settings, placed among whatever
// settings and groups the file holds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/globales.h"
#include "files/motor_xml.h"
#include "fuzz/fuzz_comun.h"
#include "model/logical_device.h"
#include "model/nodos.h"

namespace {
constexpr char kEsquema[] = R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
  <xs:element name="fileSetVANTOR">
    <xs:complexType>
      <xs:sequence>
        <xs:element name="model" type="xs:string" minOccurs="0" maxOccurs="2"/>
        <xs:element name="magoffset" type="xs:int" minOccurs="0"/>
      </xs:sequence>
    </xs:complexType>
  </xs:element>
</xs:schema>
)";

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

void Bool(LOGICAL_DEVICE* ld, GRUPO_AJUSTES* padre, const char* acro, bool tablas) {
  auto* a = NuevoRegistro<NODO_AJUSTE>();
  std::snprintf(a->acro_aju, sizeof a->acro_aju, "%s", acro);
  a->p_LD = ld;
  a->p_grp_aju = padre;
  a->nivel = padre->nivel + 1;
  a->tiene_tablas = tablas;
  a->tipo_aj = DBOOL;
  auto* r = NuevoRegistro<ADIC_BOOL>();
  r->p_datos_PC = NuevoRegistro<uint8_t>(2);
  r->p_datos_Rele = NuevoRegistro<uint8_t>(2);
  a->inf_adic.p = r;
  AnadeHijoAgr(&padre->hijos, &padre->num_elems_agr_aju, D_AJUSTE, a);
}

// A device of two tables: AJS > AJS\G with "A" (tables) and "B" (none).
LOGICAL_DEVICE* Dispositivo() {
  LOGICAL_DEVICE* ld = CreaLD();
  ld->n_tablas = 2;
  ld->p_grp_ajs = Grupo(ld, nullptr, "AJS");
  GRUPO_AJUSTES* g = Grupo(ld, ld->p_grp_ajs, "AJS\\G");
  Bool(ld, g, "A", true);
  Bool(ld, g, "B", false);
  return ld;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  fuzz::Entorno& entorno = fuzz::Entorno::Obten();
  const std::string path = entorno.Escribe("fuzz.xml", datos, n);
  static const std::string dtd =
      entorno.Escribe("docvantor.dtd", reinterpret_cast<const uint8_t*>("<!ELEMENT docvantor ANY>"), 24);
  static const std::string hoja = entorno.Escribe("docvantor.xslt", reinterpret_cast<const uint8_t*>("x"), 1);
  PathDtdXml() = dtd;
  PathXslXml() = hoja;

  for (int32_t modo : {XML_MODO_FICHERO, XML_MODO_COPIA_TRABAJO}) {
    CMeltrixXML doc;
    if (doc.Abre(nullptr, nullptr, path.c_str(), modo, false)) {
      if (doc.p_documento == nullptr || doc.p_raiz == nullptr || doc.path_documento != path) __builtin_trap();
      if (EstadoXML().codigo != XML_OK) __builtin_trap();
      if (modo == XML_MODO_FICHERO) {
        // The frame operations on whatever the file holds, then a save into
        // a folder of its own: a saved document reads back as XML.
        doc.LeeModelo();
        doc.BorraAjuste("A", 1);
        doc.BorraAjuste("A", -1);
        doc.CreaSeccionFaltas();
        doc.CreaSeccionSucesos();
        const std::string salida = (entorno.Carpeta() / "salida" / "doc.xml").string();
        doc.path_documento = salida;
        static LOGICAL_DEVICE* ld = Dispositivo();
        doc.p_LD = ld;
        char n0[] = "SG0\\A", n1[] = "B", n2[] = "SG1\\A", n3[] = "B";
        char* nombres[] = {n0, n1, n2, n3};
        uint8_t uno = 1;
        uint8_t* valores[] = {&uno, &uno, &uno, &uno};
        uint8_t colocados[4] = {};
        doc.EscribeAjustes(4, nombres, valores, colocados, 1);
        if (doc.Guarda()) {
          CMeltrixXML releido;
          if (!releido.Abre(nullptr, nullptr, salida.c_str(), XML_MODO_FICHERO, false)) __builtin_trap();
        }
      }
    } else {
      if (doc.p_documento != nullptr || doc.p_raiz != nullptr || !doc.path_documento.empty()) __builtin_trap();
      if (EstadoXML().codigo != XML_ERROR_PARSER) __builtin_trap();
    }
    doc.Cierra();
  }
  static const std::string esquema = entorno.Escribe(
      "fileset.xsd",
      reinterpret_cast<const uint8_t*>(kEsquema), sizeof kEsquema - 1);
  const int modelo = CompruebaModeloFicheroXML(esquema.c_str(), path.c_str(), "LPDF7200");
  if (modelo < 0 || modelo > 3) __builtin_trap();

  // The model codes a document carries reach the version reader too.
  const std::string texto(reinterpret_cast<const char*>(datos), n);
  const int version = VersionModeloQMA(texto.c_str());
  if (version != 0 && version != 11 && version != 12) __builtin_trap();
  entorno.Olvida();
  return 0;
}
