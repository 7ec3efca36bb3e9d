// Writes the seed corpus of the partner link's frames with the link's own framing: what a partner
// sends (a command with its block, commands without one, the reply to the program's own message).
// The program's classes and the pod simulator's cannot share one process, so this writer stands
// apart from fuzz_write_seeds. Usage: fuzz_write_partner_seeds <corpus folder>.
#include "SeedFile.h"

#include "shell/PartnerCommands.h"
#include "shell/PartnerLink.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    CopyDataBlock block;
    block.nCode = int32_t(PARTNER_OPEN_SCAN);
    block.setPath(QStringLiteral("/home/inspector/scans/weld 12.scn"));
    const QByteArray open =
        PartnerLink::Frame(PartnerLink::kCommand, PARTNER_OPEN_SCAN,
                           QByteArray(reinterpret_cast<const char*>(&block), sizeof block));
    const QByteArray ping = PartnerLink::Frame(PartnerLink::kCommand, PARTNER_PING);
    const QByteArray reply = PartnerLink::Frame(PartnerLink::kReply, PARTNER_DONE);
    writeSeedFile(root, "partnerframes", QStringLiteral("open-scan"), open);
    writeSeedFile(root, "partnerframes", QStringLiteral("session"),
                  ping + open + reply + PartnerLink::Frame(PartnerLink::kCommand, PARTNER_ANALOG) +
                      PartnerLink::Frame(PartnerLink::kCommand, PARTNER_PUMP_OFF));
    return 0;
}
