#pragma once

#include <QList>
#include <QtGlobal>

// Figures for benchmarks.
namespace Measure {

double median(QList<double> values);

// Proportional set size of this process and every process it started (the
// engine's renderers, GPU and zygote processes), in KiB.
qint64 processTreePssKiB();

} // namespace Measure
