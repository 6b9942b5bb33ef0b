#pragma once
// Where the program keeps its configuration (alias store, registry values) and its default data.
#include <QString>

namespace qz::paths {

// $XDG_CONFIG_HOME/rerizaraz (by default ~/.config/rerizaraz).
QString configDir();
// $XDG_DATA_HOME/rerizaraz/data (by default ~/.local/share/rerizaraz/data).
QString defaultDataDir();
// The program's installation folder: the parent of the default data folder, where the
// DataFile store and the start-up clean-up live.
QString installDir();
// The alias store: configDir()/aliases.ini.
QString aliasFile();
// The registry values of the machine key: configDir()/registry.ini.
QString registryFile();

}  // namespace qz::paths
