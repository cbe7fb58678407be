#pragma once

#include <QList>
#include <QtGlobal>

// Figures for benchmarks.
namespace Measure {

double median(QList<double> values);

// This process and every process under it (the engine's renderers, GPU and
// zygote processes), this one first.
QList<qint64> processTree();

// A field of a process's memory summary ("Pss", "Private_Dirty"), in KiB.
qint64 rollupKiB(qint64 pid, const char *field);

// Proportional set size of this process and every process it started, in KiB.
qint64 processTreePssKiB();

} // namespace Measure
