#pragma once
// Paths as the window writes them: Qt's, with "/" on every system.

#include <QString>

// folder and name with one "/" between them; a folder that ends in one (a
// root, "/" or "C:/") gets no second.
QString JoinPath(const QString& folder, const QString& name);
