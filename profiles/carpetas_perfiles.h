#pragma once
// The folders of device profiles, configurations, compact configuration
// files (CPT) and user curves, scanned at start-up into the four
// process-wide tables of core/globales.h:
//
//   TablaPerfiles          key the profile identifier (masked), string the
//                          ".prp" path, name the profile's name, version the
//                          minimum program version, time the last write;
//   TablaConfiguraciones   key and name the configuration identity
//                          (identifier_version_checksum), string the
//                          ".cfp" path, time the last write;
//   TablaCpts              the same for ".cpt" files;
//   TablaCurvasUsuario     key and name the curve name, string the ".crv"
//                          path.
//
// The profile and configuration scans keep a cache file each (the
// configuration's GetCachePerfiles and GetCacheConfiguraciones), keyed by
// path and last-write time, so that a start with unchanged files reads one
// text file instead of every profile and configuration. The folders come from
// the registered configuration (ObtenTarsyCfg); without one nothing is
// scanned.
//
// Only the profile folder's own files are listed ("*.prp", any case); the
// other three folders are scanned with their subfolders, taking the files
// whose extension is exactly "cfp" or "CFP", "CPT" or "cpt", "crv" or "CRV".
// Every listing is taken in name order.

// The start-up scans in their order: profiles, configurations, CPT files,
// user curves.
void InicRegistrosPerfiles();

// Registers every profile of the profile folder, sorted by name, and rewrites
// the profile cache, showing each repeated identifier and each repeated name
// (the first in registry order is the one found). A missing folder is shown
// and leaves the table and the cache file as they were.
void InicPerfilesProcome();
// Registers every configuration file of the configurations folder (created
// when missing) and rewrites the configuration cache.
void InicConfiguracionesProcome();
// Registers every compact configuration file of the configurations folder
// under the identity of the configuration it carries.
void InicCPTsProcome();
// Registers every user curve of the curves folder (created when missing)
// under its name.
void InicCurvasUsuarioProcome();

// Empty the table and scan the folder again.
void RefrescaConfiguracionesProcome();
void RefrescaCurvasUsuarioProcome();
// Empties the user-curves table alone.
void VaciaCurvasUsuarioProcome();
