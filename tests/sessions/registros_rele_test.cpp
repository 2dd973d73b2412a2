// The record lists of a live session saved to a settings document and read
// back: events, faults and historical records asked of the test relay
// playing the LPDF7200 sample device go through the session's dispatchers
// into a new document, merge into it again without repeats, and come back
// from it with the fields they had.

#include <gtest/gtest.h>
#include <libxml/xpath.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/TarsyCfg.h"
#include "core/globales.h"
#include "files/documentos_xml_fachada.h"
#include "files/fachada_xml.h"
#include "files/motor_xml.h"
#include "model/fechas.h"
#include "model/logical_device.h"
#include "model/registros.h"
#include "model/sesion_ext.h"
#include "sessions/preguntas_dispositivo.h"
#include "tests/files/herramientas_xml_prueba.h"
#include "tests/protocol/equipo_rele_prueba.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

namespace fs = std::filesystem;

const std::string kPerfil = prueba::kDirPerfiles + "LPDF7200.prp";

// A device fault as the faults list keeps it: its times, its magnitudes and
// every signal among the general ones (the list's pairing of pickup and trip
// signals plays no part in the document).
FALTA_REG FaltaDeLista(const FALTA_COM& c) {
  FALTA_REG r{};
  r.fecha_inicio = c.inicio_falta;
  r.fecha_disparo = c.orden_disparo;
  r.fecha_fin = c.fin_falta;
  std::snprintf(r.texto_tipo_falta, sizeof r.texto_tipo_falta, "************");
  std::snprintf(r.texto_tipo_disparo, sizeof r.texto_tipo_disparo, "************");
  r.mag_tipo_falta = r.mag_tipo_disparo = -1;
  r.num_s_gen = std::min(c.num_seniales, MAX_S_GEN);
  for (int32_t i = 0; i < r.num_s_gen; ++i)
    r.s_gen[i] = {c.seniales[i].num_senial_univ, c.seniales[i].valor_senial};
  // One pickup and trip pair, so that the pairs travel too.
  if (r.num_s_gen >= 2) {
    r.num_s_a_d = 1;
    r.s_a_d[0].ss_a_d[0] = r.s_gen[0];
    r.s_a_d[0].ss_a_d[1] = r.s_gen[1];
  }
  r.num_m_a_d = std::min(c.num_m_a_d, MAX_MAG_A_D);
  for (int32_t i = 0; i < r.num_m_a_d; ++i)
    r.m_a_d[i] = {c.m_a_d[i].num_mag, c.m_a_d[i].valor_prefalta, c.m_a_d[i].valor_falta};
  r.num_m_gen = std::min(c.num_m_gen, MAX_MAG_GEN);
  for (int32_t i = 0; i < r.num_m_gen; ++i) r.m_gen[i] = {c.m_gen[i].num_mag, c.m_gen[i].valor};
  r.marcado = 1;
  return r;
}

std::string Fecha(const FECHA_HORA_REG& f) {
  char t[64];
  std::snprintf(t, sizeof t, "%04d-%02u-%02u %02u:%02u:%02u.%03d f%u", f.anio, f.mes, f.dia, f.hora, f.minuto,
                f.segundo, f.milisegundos, f.flags);
  return t;
}

// The fields a document carries, one text per record, so that a mismatch
// reads as the field that differs.
std::string Campos(const FALTA_REG& r) {
  std::string t = Fecha(r.fecha_inicio) + " / " + Fecha(r.fecha_disparo) + " / " + Fecha(r.fecha_fin) + " [" +
                  r.texto_tipo_falta + " " + std::to_string(r.mag_tipo_falta) + " " +
                  std::to_string(r.valor_tipo_falta) + "][" + r.texto_tipo_disparo + " " +
                  std::to_string(r.mag_tipo_disparo) + " " + std::to_string(r.valor_tipo_disparo) + "] AD";
  for (int32_t i = 0; i < r.num_s_a_d; ++i)
    for (const SENIAL_FALTA& s : r.s_a_d[i].ss_a_d)
      t += " " + std::to_string(s.num_senial_univ) + "=" + std::to_string(s.valor_senial & 0xFF);
  t += " GEN";
  for (int32_t i = 0; i < r.num_s_gen; ++i)
    t += " " + std::to_string(r.s_gen[i].num_senial_univ) + "=" + std::to_string(r.s_gen[i].valor_senial & 0xFF);
  t += " PFF";
  for (int32_t i = 0; i < r.num_m_a_d; ++i)
    t += " " + std::to_string(r.m_a_d[i].num_mag_univ) + ":" + std::to_string(r.m_a_d[i].valor_prefalta) + "," +
         std::to_string(r.m_a_d[i].valor_falta);
  t += " MGEN";
  for (int32_t i = 0; i < r.num_m_gen; ++i)
    t += " " + std::to_string(r.m_gen[i].num_mag_univ) + ":" + std::to_string(r.m_gen[i].valor);
  return t;
}

std::string Campos(const HISTORICO_REG& r) {
  std::string t = Fecha(r.fecha);
  for (int32_t g = 0; g < r.n_meds; ++g) {
    t += " (";
    for (int32_t n : r.meds[g].num_mags) t += std::to_string(n) + " ";
    char v[64];
    std::snprintf(v, sizeof v, "%a %a)", static_cast<double>(r.meds[g].minimo), static_cast<double>(r.meds[g].maximo));
    t += v;
  }
  return t;
}

std::string Campos(const SUCESO_REG& r) {
  std::string t = Fecha(r.fecha) + " #" + std::to_string(r.num_suc) + " c" + std::to_string(r.convertido);
  for (int32_t m = 0; m < r.n_mags; ++m) t += " " + std::to_string(r.mags[m].num_mag) + ":" + std::to_string(r.mags[m].valor);
  return t;
}

template <class R>
std::vector<std::string> Campos(const std::vector<R>& v) {
  std::vector<std::string> t;
  for (const R& r : v) t.push_back(Campos(r));
  return t;
}

class RegistrosRele : public prueba::EquipoRele {
 protected:
  void SetUp() override {
    EquipoRele::SetUp();
    ASSERT_NO_FATAL_FAILURE(Arranca(prueba::kDirDatos + "/rele/LPDF7200.txt", kPerfil));
    anterior_ = ld()->p_ses;
    ext_.p_ses_int = &equipo_en_rele_.sesion();
    ld()->p_ses = &ext_;
    std::snprintf(equipo_en_rele_.equipo().nombre, sizeof equipo_en_rele_.equipo().nombre, "%s", ld()->clave_LD);
    lista_.push_back(&equipo_en_rele_.equipo());
    equipo_en_rele_.sesion().p_equipos = &lista_;
    faltas_ld_ = std::exchange(ld()->p_faltas, &faltas_);
    historicos_ld_ = std::exchange(ld()->p_historicos, &historicos_);
    sucesos_ld_ = std::exchange(ld()->p_sucesos, &sucesos_);

    // The shipped template and presentation files, as a first run copies them.
    cfg_ = std::make_unique<prueba::ConfiguracionPrueba>();
    ASSERT_TRUE(cfg_->cfg().PreparaDirectorios());
    fs::copy(fs::path(SETARA_DIR_DATOS) / "programdata/Vantor/Setara/locappdat/xml", cfg_->cfg().GetPathWorkXml(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    dtd_ = PathDtdXml();
    xsl_ = PathXslXml();
    ASSERT_TRUE(FijaRutaDTDXML(cfg_->cfg().GetPathDocDtd()));
    ASSERT_TRUE(FijaRutaHojaEstiloXML(cfg_->cfg().GetDocXslt()));
    FijaDocumentosXML(DocumentosXMLFachada());
  }
  void TearDown() override {
    FijaDocumentosXML({});
    PathDtdXml() = dtd_;
    PathXslXml() = xsl_;
    if (ld() != nullptr) {
      ld()->p_faltas = faltas_ld_;
      ld()->p_historicos = historicos_ld_;
      ld()->p_sucesos = sucesos_ld_;
      ld()->p_ses = anterior_;
    }
    equipo_en_rele_.sesion().p_equipos = nullptr;
    cfg_.reset();
    EquipoRele::TearDown();
  }

  // Every record of the three kinds the device keeps, into the lists; with
  // uno_mas, each list also holds a copy of its first record a year later.
  void PideRegistros(bool uno_mas = false) {
    const PETICION_REGISTROS todos{};
    ASSERT_TRUE(GetDevicePideSucesos(&pedidos_sucesos_, "SUCESOS", todos, ld()));
    std::vector<FALTA_COM> faltas;
    ASSERT_TRUE(GetDevicePideFaltas(&faltas, "FALTAS", todos, ld()));
    for (const FALTA_COM& f : faltas) pedidos_faltas_.push_back(FaltaDeLista(f));
    ASSERT_TRUE(GetDevicePideHistoricos(&pedidos_historicos_, "HISTORICOS_PPR0", todos, false, ld()));
    ASSERT_FALSE(pedidos_sucesos_.empty());
    ASSERT_FALSE(pedidos_faltas_.empty());
    ASSERT_FALSE(pedidos_historicos_.empty());
    if (uno_mas) {
      pedidos_sucesos_.push_back(pedidos_sucesos_.front());
      ++pedidos_sucesos_.back().fecha.anio;
      pedidos_faltas_.push_back(pedidos_faltas_.front());
      ++pedidos_faltas_.back().fecha_inicio.anio;
      ++pedidos_faltas_.back().fecha_disparo.anio;
      ++pedidos_faltas_.back().fecha_fin.anio;
      pedidos_historicos_.push_back(pedidos_historicos_.front());
      ++pedidos_historicos_.back().fecha.anio;
    }
    for (SUCESO_REG& r : pedidos_sucesos_) sucesos_.push_back(&r);
    for (FALTA_REG& r : pedidos_faltas_) faltas_.push_back(&r);
    for (HISTORICO_REG& r : pedidos_historicos_) historicos_.push_back(&r);
  }

  // Each kind exported on its own: into a new document or merged into the file.
  void Exporta(const fs::path& path, bool nuevo) {
    ASSERT_TRUE(GetDeviceExportaFaltas(path.c_str(), nuevo, pedidos_faltas_, ld())) << EstadoXML().texto;
    ASSERT_TRUE(GetDeviceExportaHistoricos(path.c_str(), false, pedidos_historicos_, ld())) << EstadoXML().texto;
    ASSERT_TRUE(GetDeviceExportaSucesos(path.c_str(), false, pedidos_sucesos_, ld())) << EstadoXML().texto;
  }

  std::string Convertidos() const {
    return std::to_string(std::count_if(pedidos_sucesos_.begin(), pedidos_sucesos_.end(),
                                        [](const SUCESO_REG& r) { return r.convertido != 0; }));
  }

  std::string Cuenta(const fs::path& path, const char* expr) {
    xmlDocPtr doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET);
    if (doc == nullptr) return "unreadable";
    xmlXPathContextPtr c = xmlXPathNewContext(doc);
    const std::string e = std::string("count(") + expr + ")";
    xmlXPathObjectPtr o = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(e.c_str()), c);
    xmlChar* s = xmlXPathCastToString(o);
    std::string r = reinterpret_cast<const char*>(s);
    xmlFree(s);
    xmlXPathFreeObject(o);
    xmlXPathFreeContext(c);
    xmlFreeDoc(doc);
    return r;
  }

  SESION_EXT ext_{};
  SESION_EXT* anterior_ = nullptr;
  LISTA_PAR_EQ lista_;
  std::unique_ptr<prueba::ConfiguracionPrueba> cfg_;
  std::string dtd_, xsl_;
  std::vector<SUCESO_REG> pedidos_sucesos_;
  std::vector<FALTA_REG> pedidos_faltas_;
  std::vector<HISTORICO_REG> pedidos_historicos_;
  std::vector<SUCESO_REG*> sucesos_;
  std::vector<FALTA_REG*> faltas_;
  std::vector<HISTORICO_REG*> historicos_;
  std::vector<SUCESO_REG*>* sucesos_ld_ = nullptr;
  std::vector<FALTA_REG*>* faltas_ld_ = nullptr;
  std::vector<HISTORICO_REG*>* historicos_ld_ = nullptr;
};

TEST_F(RegistrosRele, RecordsFromTheDeviceGoIntoADocumentOnceAndComeBackWithTheirFields) {
  ASSERT_NO_FATAL_FAILURE(PideRegistros());
  const fs::path path = dir() / "registros.xml";
  ASSERT_NO_FATAL_FAILURE(Exporta(path, true));
  EXPECT_EQ(Cuenta(path, "/docvantor/faults/fault"), std::to_string(pedidos_faltas_.size()));
  EXPECT_EQ(Cuenta(path, "/docvantor/historicals/historical"), std::to_string(pedidos_historicos_.size()));
  EXPECT_EQ(Cuenta(path, "/docvantor/events/event"), Convertidos());

  // The same records asked again and merged into the file: each once. A
  // record the document does not hold yet is added after the others.
  pedidos_sucesos_.clear();
  pedidos_faltas_.clear();
  pedidos_historicos_.clear();
  sucesos_.clear();
  faltas_.clear();
  historicos_.clear();
  ASSERT_NO_FATAL_FAILURE(PideRegistros(true));
  ASSERT_NO_FATAL_FAILURE(Exporta(path, false));
  EXPECT_EQ(Cuenta(path, "/docvantor/faults/fault"), std::to_string(pedidos_faltas_.size()));
  EXPECT_EQ(Cuenta(path, "/docvantor/historicals/historical"), std::to_string(pedidos_historicos_.size()));
  EXPECT_EQ(Cuenta(path, "/docvantor/events/event"), Convertidos());
  EXPECT_EQ(Cuenta(path, "/docvantor/events/event[last()]/time[year = 2025]"), "1");
  EXPECT_EQ(Cuenta(path, "/docvantor/*/*[starts-with(name(), 'name')]"), "3");  // one title a section

  // Back from the file, every field as it was read from the device; the
  // imported records count as saved.
  std::vector<FALTA_REG> f;
  std::vector<HISTORICO_REG> h;
  std::vector<SUCESO_REG> s;
  ASSERT_TRUE(GetDeviceImportaFaltas(path.c_str(), PETICION_REGISTROS{}, &f, ld()));
  ASSERT_TRUE(GetDeviceImportaHistoricos(path.c_str(), PETICION_REGISTROS{}, &h, ld()));
  ASSERT_TRUE(GetDeviceImportaSucesos(path.c_str(), PETICION_REGISTROS{}, &s, ld()));
  // Faults come back by start time.
  std::vector<FALTA_REG> esperadas = pedidos_faltas_;
  std::stable_sort(esperadas.begin(), esperadas.end(), [](const FALTA_REG& a, const FALTA_REG& b) {
    return ComparaFechasRegistro(a.fecha_inicio, b.fecha_inicio, 1) < 0;
  });
  // Events the device model does not know are not written; the time node
  // carries flag bits 0 to 2.
  std::vector<SUCESO_REG> esperados;
  for (SUCESO_REG r : pedidos_sucesos_) {
    if (r.convertido == 0) continue;
    r.fecha.flags &= FH_RES1 | FH_IV | FH_SU;
    esperados.push_back(r);
  }
  ASSERT_GE(esperados.size(), 2u);
  EXPECT_EQ(Campos(f), Campos(esperadas));
  EXPECT_EQ(Campos(h), Campos(pedidos_historicos_));
  EXPECT_EQ(Campos(s), Campos(esperados));
  for (const FALTA_REG& r : f) EXPECT_EQ(r.guardado, 1);

  // What was merged is a document of the schema.
  std::string salida;
  EXPECT_TRUE(prueba::ValidaXmllint("--schema", std::string(cfg_->cfg().GetPathWorkXml()) + "docvantor.xsd",
                                    path.string(), &salida))
      << salida;
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

}  // namespace

}  // namespace SETARA_ID_UNICO
