#pragma once

#include <QString>

// Writers of the benchmarks' input files. Each returns the number of points
// that a load keeps (the points the decoded frames hold).
namespace BenchFiles {

// About targetBytes of ILDA: sections of formats 0, 1, 4 and 5 with 500 to
// 32768 points, palette sections, a few junk bytes between sections.
qint64 writeIlda(const QString &path, qint64 targetBytes, quint32 seed = 1);

} // namespace BenchFiles
