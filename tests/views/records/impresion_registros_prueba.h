#pragma once
// A printed document as its reader sees it: the print's own page of the
// file (its stylesheet applied, as the print job hands it to the desktop),
// laid out into a PDF by Qt Print Support, and pdftotext gives back its lines.

#include <gtest/gtest.h>

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextDocument>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "files/pagina_impresion.h"

namespace prueba {

// Whether the tool the rendering runs is installed.
inline bool HayHerramientasImpresion() {
  return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

// What a program writes on its output; nothing when it failed.
inline std::optional<std::string> SalidaDe(const QString& programa, const QStringList& argumentos) {
  QProcess p;
  p.start(programa, argumentos);
  if (!p.waitForStarted(-1) || !p.waitForFinished(-1)) return std::nullopt;
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return std::nullopt;
  return p.readAllStandardOutput().toStdString();
}

// The lines of the PDF the document prints to, blank ones left out; the
// PDF and the page are left in the folder. With the device, its logic
// settings spell out their terms, as the print job makes the page. Nothing
// when a step failed.
inline std::optional<std::vector<std::string>> LineasImpresas(const std::filesystem::path& xml,
                                                              const std::filesystem::path& carpeta,
                                                              const LOGICAL_DEVICE* p_LD = nullptr) {
  std::string html;
  std::string error;
  if (!PaginaImpresionXML(xml.string(), p_LD, &html, &error)) {
    ADD_FAILURE() << error;
    return std::nullopt;
  }
  std::ifstream f(html, std::ios::binary);
  const std::string pagina((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  const QString pdf = QString::fromStdString((carpeta / (xml.stem().string() + ".pdf")).string());
  {
    QTextDocument documento;
    documento.setHtml(QString::fromStdString(pagina));
    QPrinter impresora(QPrinter::HighResolution);
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setPageOrientation(QPageLayout::Landscape);
    impresora.setOutputFileName(pdf);
    documento.print(&impresora);
  }
  const auto texto = SalidaDe("pdftotext", {"-layout", "-enc", "UTF-8", pdf, "-"});
  if (!texto) return std::nullopt;
  std::vector<std::string> lineas;
  std::istringstream s(*texto);
  for (std::string l; std::getline(s, l);) {
    if (l.find_first_not_of(" \t\f\r") != std::string::npos) lineas.push_back(l);
  }
  return lineas;
}

// How many lines hold the text.
inline int LineasCon(const std::vector<std::string>& lineas, const std::string& que) {
  int n = 0;
  for (const std::string& l : lineas) n += l.find(que) != std::string::npos ? 1 : 0;
  return n;
}

// The date text of each record of the document (the first date inside each
// element of that name), in document order.
inline std::vector<std::string> FechasRegistros(const std::string& xml, const std::string& elemento) {
  std::vector<std::string> fechas;
  const std::string abre = "<" + elemento;
  for (std::size_t p = xml.find(abre); p != std::string::npos; p = xml.find(abre, p + 1)) {
    const char siguiente = p + abre.size() < xml.size() ? xml[p + abre.size()] : '\0';
    if (siguiente != ' ' && siguiente != '>') continue;
    const std::size_t d = xml.find("<datatext>", p);
    const std::size_t f = d == std::string::npos ? d : xml.find("</datatext>", d);
    if (f == std::string::npos) break;
    fechas.push_back(xml.substr(d + 10, f - d - 10));
  }
  return fechas;
}

// Whether the print file, rendered with the program's stylesheet, gives one
// line per record: every record's date on as many lines as records carry
// it, and no other line with a date but the one that says when the page was
// printed.
inline ::testing::AssertionResult UnaLineaPorRegistro(const std::filesystem::path& fichero, const std::string& elemento,
                                                      std::size_t registros) {
  std::ifstream f(fichero, std::ios::binary);
  const std::string xml((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  const std::vector<std::string> fechas = FechasRegistros(xml, elemento);
  if (fechas.size() != registros) {
    return ::testing::AssertionFailure() << fechas.size() << " records in the file, not " << registros;
  }
  const auto lineas = LineasImpresas(fichero, fichero.parent_path());
  if (!lineas) return ::testing::AssertionFailure() << "the file did not render";
  std::string todo;
  for (const std::string& l : *lineas) todo += l + "\n";
  for (const std::string& fecha : fechas) {
    const auto veces = std::count(fechas.begin(), fechas.end(), fecha);
    if (LineasCon(*lineas, fecha) != veces) {
      return ::testing::AssertionFailure() << "\"" << fecha << "\" on " << LineasCon(*lineas, fecha) << " lines, not "
                                           << veces << ":\n" << todo;
    }
  }
  const QRegularExpression con_fecha("\\d\\d/\\d\\d/\\d{4}");
  if (LineasCon(*lineas, "Impreso") != 1) return ::testing::AssertionFailure() << "no print date:\n" << todo;
  const auto con = std::count_if(lineas->begin(), lineas->end(), [&](const std::string& l) {
    return l.find("Impreso") == std::string::npos && con_fecha.match(QString::fromStdString(l)).hasMatch();
  });
  if (static_cast<std::size_t>(con) != registros) {
    return ::testing::AssertionFailure() << con << " lines with a date, not " << registros << ":\n" << todo;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace prueba
