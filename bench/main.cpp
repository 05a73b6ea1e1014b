// quorvane-bench SUBCOMMAND ...: one measurement per process, printed as
// "name value unit" lines for bench/run.sh to collect.
#include "generators.h"

#include "model/framedocument.h"
#include "ui/dialogs.h"
#include "ui/infowindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

int usage()
{
    std::fputs("usage: quorvane-bench generate-ilda OUT MEGABYTES | load FILE | floor FILE POINTS\n", stderr);
    return 2;
}

// Loads a file through the front end, as the program opens it.
int load(const QString &fileName)
{
    InfoWindow infoWindow;
    Dialogs::setCriticalHandler([](QWidget *, const QString &, const QString &text) {
        std::fprintf(stderr, "load failed: %s\n", qPrintable(text));
        std::exit(1);
    });
    FrameDocument &document = FrameDocument::instance();
    const qint64 residentBefore = residentBytes();
    QElapsedTimer timer;
    timer.start();
    document.load(fileName, infoWindow, nullptr);
    const qint64 nanoseconds = timer.nsecsElapsed();
    const qint64 residentAfter = residentBytes();
    qint64 points = 0;
    for (const Frame &frame : document.frames())
        points += frame.pointCount();
    std::printf("load_seconds %.6f\n", nanoseconds / 1e9);
    std::printf("load_points %lld\n", points);
    std::printf("load_resident_added %lld\n", residentAfter - residentBefore);
    std::printf("load_frames %d\n", document.frameCount());
    return 0;
}

// The floor a load is measured against: stream the file through one small
// buffer and fill fresh memory of the size the decoded points need.
int floorRun(const char *fileName, long long points)
{
    QElapsedTimer timer;
    timer.start();
    FILE *file = std::fopen(fileName, "rb");
    if (!file)
        return 1;
    char buffer[65536];
    unsigned long long sum = 0;
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        sum += static_cast<unsigned char>(buffer[got - 1]);
    std::fclose(file);
    const size_t bytes = size_t(points) * 10;
    char *memory = static_cast<char *>(std::malloc(bytes));
    std::memset(memory, int(sum & 1) + 1, bytes);
    const qint64 nanoseconds = timer.nsecsElapsed();
    std::printf("floor_seconds %.6f\n", nanoseconds / 1e9);
    std::printf("floor_check %d\n", memory[bytes / 2]);
    std::free(memory);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2)
        return usage();
    const QByteArray command = argv[1];
    if (command == "floor" && argc == 4)
        return floorRun(argv[2], std::atoll(argv[3]));
    if (command == "generate-ilda" && argc == 4) {
        const qint64 points = BenchFiles::writeIlda(QString::fromLocal8Bit(argv[2]), std::atoll(argv[3]) << 20);
        std::printf("points %lld\n", points);
        return 0;
    }

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (command == "load" && argc == 3)
        return load(QString::fromLocal8Bit(argv[2]));
    return usage();
}
