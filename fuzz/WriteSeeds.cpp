// Writes the seed corpus of every fuzz target with the program's own writers: settings parts of
// every technique, manipulator records, scan-file stores, compressed samples, the pod simulator's replies to
// the pod plug-in's own set-up, framed messages, the simulator's requests, profiles, names, partner blocks
// and capture datagrams. Usage: fuzz_write_seeds <corpus folder>; each target's seeds go to a folder of its
// name.
#include "CSimOkapoDoc.h"
#include "OkapoProtocol.h"
#include "OkapoRequests.h"
#include "PodSetup.h"
#include "SeedFile.h"
#include "SimLog.h"
#include "VaxoCodec.h"

#include "outside/corvat/CUTContext.h"
#include "outside/corvat/UTFn1.h"
#include "outside/corvat/UTFn4.h"
#include "outside/netora/MsgFramer.h"
#include "platform/Profile.h"
#include "shell/PartnerCommands.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The corpus folder. main sets it before the first seed is written; left empty, it would turn
// every seed path into one at the file system's root, such as /settings.
QString g_root;

// Callers test no result: a seed that cannot be written ends the whole process with status 1
// inside writeSeedFile.
void seed(const char* target, const QString& name, const QByteArray& bytes) {
    writeSeedFile(g_root, target, name, bytes);
}

QByteArray bytesOf(const std::vector<unsigned char>& v) {
    return QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(v.size()));
}

// Puts in front the first byte that some targets read as a selector before the data proper:
// scanstores takes its lowest bit, podreplies its value modulo 3, netora its value modulo 7.
QByteArray tagged(char tag, const QByteArray& bytes) {
    return QByteArray(1, tag) + bytes;
}

// The bytes go out as saved, without a tag: the settings target rewrites the body length and CRC
// itself and needs at least the full header.
void settingsSeeds() {
    for (int technique = 0; technique < kUTNumTechniques; ++technique) {
        CUTContext context;
        context.SetupDefaults(technique);
        seed("settings", QStringLiteral("technique-%1").arg(technique), context.SaveToBytes());
    }
}

void manipulatorSeeds() {
    for (int technique : {int(UT_PULSE_ECHO), int(UT_TOFD)}) {
        CUTContext context;
        context.SetupDefaults(technique);
        context.GetManip()->SetName(QStringLiteral("Gantry"));
        QByteArray record;
        QBuffer b(&record);
        b.open(QIODevice::WriteOnly);
        context.GetManip()->Save(&b);
        seed("manipulator", QStringLiteral("technique-%1").arg(technique), record);
    }
}

void storeSeeds() {
    UTFn4 grid;
    grid.m_XStart = 0.0f;
    grid.m_XEnd = 10.0f;
    grid.m_XStep = 1.0f;
    grid.m_YStart = 0.0f;
    grid.m_YEnd = 5.0f;
    grid.m_YStep = 0.5f;
    // Six points on the grid's own steps and inside its bounds: i = 3 gives channel 2, amplitude
    // 60, X 3 and Y 1.5.
    for (int i = 0; i < 6; ++i) {
        UTFn2 p{};
        p.m_ChannelID = int8_t(1 + i % 2);
        p.m_Amplitude = uint8_t(20 * i);
        p.m_PlateX = float(i);
        p.m_PlateY = 0.5f * float(i);
        p.m_Depth = 1.0f + float(i);
        grid.Add(p);
    }
    QByteArray block;
    {
        // The inner scope closes the buffer before the array it writes into is used for the seed.
        QBuffer b(&block);
        b.open(QIODevice::WriteOnly);
        grid.Save(b);
    }
    seed("scanstores", QStringLiteral("grid"), tagged(0, block));

    UTFn1 ascans;
    for (int i = 0; i < 3; ++i) {
        // Asks for records of 16, 24 and 32 samples, so the block holds differing lengths. The
        // sample values rise by 7 from -40 and wrap past 127: s = 24 gives 128, stored as -128.
        AscanRecord* r = ascans.Add(16 + 8 * i);
        r->m_ChannelID = int8_t(i + 1);
        for (int s = 0; s < int(r->m_NumSamples); ++s)
            r->Samples()[s] = int8_t(s * 7 - 40);
    }
    QByteArray ablock;
    {
        QBuffer b(&ablock);
        b.open(QIODevice::WriteOnly);
        // The block starts at position 0, where the target's Create(in, 0) looks for it. The
        // position returned is therefore 0, which could not be told from a failure.
        ascans.Append(b);
    }
    seed("scanstores", QStringLiteral("ascans"), tagged(1, ablock));
}

void codecSeeds() {
    // A run of 200 zeros followed by changing values, so the stream covers both even and uneven
    // data.
    std::vector<unsigned char> samples(600);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = (unsigned char)(i < 200 ? 0 : (i * 37) & 0xFF);
    unsigned char* packed = nullptr;
    int length = 0;
    VAXOCompress(samples.data(), int(samples.size()), &packed, &length);
    // The target reads the sample count from the first two bytes, low byte first: 600 is 0x0258,
    // written as 58 02.
    QByteArray s(2, 0);
    s[0] = char(samples.size() & 0xFF);
    s[1] = char(samples.size() >> 8);
    s += QByteArray(reinterpret_cast<const char*>(packed), length);
    // The codec allocated this buffer, so it goes back to the codec, and only after its bytes have
    // been copied into the seed.
    VAXOCompressFreeBuffer(packed, length);
    seed("codec", QStringLiteral("compressed"), s);
}

// The simulator set up as the pod plug-in sets it up for a default pulse-echo context; its replies
// seed the plug-in's decoders, its requests the simulator's own target.
void podSeeds() {
    SimLog::instance().setOutput(false);
    CUTContext context;
    context.SetupDefaults(UT_PULSE_ECHO);
    PodSetup setup;
    // The same context and arguments as in the podreplies target, whose layout must match the
    // replies written here.
    PodSetup::fromContext(context, true, setup);
    CSimOkapoDoc doc;
    std::vector<std::vector<unsigned char>> replies;
    doc.SetSender([&](const CMsg& m) {
        replies.push_back(m.bytes());
        return true;
    });
    QByteArray requests;
    int serial = 0;
    // Sends one request and returns its reply's payload, empty if there is none. The request is
    // also kept in the form the simokapo target parses: code and payload length as two
    // low-byte-first 16-bit numbers, then the payload. A 12-byte payload has the length bytes 0C
    // 00.
    auto ask = [&](uint16_t code, const std::vector<unsigned char>& payload) {
        replies.clear();
        doc.HandleMessage(okapoFrame(code, payload));
        QByteArray one(4, 0);
        one[0] = char(code & 0xFF);
        one[1] = char(code >> 8);
        one[2] = char(payload.size() & 0xFF);
        one[3] = char((payload.size() >> 8) & 0xFF);
        one += bytesOf(payload);
        requests += one;
        seed("simokapo", QStringLiteral("request-%1").arg(++serial), one);
        // The reply's payload follows its 8-byte header.
        return replies.empty() || replies.front().size() < 8
                   ? QByteArray()
                   : bytesOf(std::vector<unsigned char>(replies.front().begin() + 8, replies.front().end()));
    };
    // One simulator handles all these requests, so their order is that of a session: channels
    // configured before the display is read, start before records, stop last. The session seed
    // replays them in this order.
    seed("podreplies", QStringLiteral("caps"), tagged(0, ask(OKAPO_CMDCODE_GET_CAPABILITIES, {})));
    for (const PodChannelConfig& c : setup.channels)
        ask(OKAPO_CMDCODE_CHAN_CONFIG, c.encode());
    std::vector<unsigned char> channel(4, 0);
    seed("podreplies", QStringLiteral("display"), tagged(1, ask(OKAPO_CMDCODE_SYNC_DISPLAY, channel)));
    std::vector<unsigned char> start(12, 0);
    le::put16(&start[0], 0);
    le::put16(&start[2], 20);
    ask(OKAPO_CMDCODE_START_UT, start);
    std::vector<unsigned char> want(8, 0);
    le::put32(&want[0], 65536);
    seed("podreplies", QStringLiteral("records"), tagged(2, ask(OKAPO_CMDCODE_SYNC_RECORD, want)));
    // No tag here: the podencoders target takes its whole input as the reply.
    seed("podencoders", QStringLiteral("encoders"), ask(OKAPO_CMDCODE_GET_ENCODERS, {}));
    ask(OKAPO_CMDCODE_STOP_UT, {});
    seed("simokapo", QStringLiteral("session"), requests);

    // The framer sees the same requests as they travel, framed.
    QByteArray stream;
    for (const PodChannelConfig& c : setup.channels)
        stream += MsgFramer::frame(okapoRequest(OKAPO_CMDCODE_CHAN_CONFIG, c.encode()));
    stream += MsgFramer::frame(okapoRequest(OKAPO_CMDCODE_GET_CAPABILITIES, {}));
    // Tag 3 makes the target feed the stream in pieces of 3 % 7 + 1 = 4 bytes.
    seed("netora", QStringLiteral("requests"), tagged(3, stream));
}

void profileSeeds() {
    // A scratch file beside the target folders, removed first so that no entries of an earlier run
    // get into the seed.
    const QString file = g_root + QStringLiteral("/profile.ini");
    QFile::remove(file);
    {
        Profile p(file);
        p.setString(QStringLiteral("Hardware"), QStringLiteral("Hw"), QStringLiteral("OKAPO"));
        // The one entry here that the profile target looks up by section and key; the others reach
        // it as file content.
        p.setInt(QStringLiteral("Hw0"), QStringLiteral("Port"), 6000);
        p.setString(QStringLiteral("Settings"), QStringLiteral("Name"), QStringLiteral("\"quoted text\""));
        const unsigned char bytes[] = {1, 2, 3, 250, 0, 7};
        p.setBinary(QStringLiteral("Settings"), QStringLiteral("Placement"), bytes, sizeof bytes);
    }
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    seed("profile", QStringLiteral("written"), f.readAll());
    f.close();
    QFile::remove(file);
}

void nameSeeds() {
    // The first four can pass as module names. The fifth is refused for its leading dot and
    // slashes, and the last two are command lines with quoted spaces, doubled quotes and the /s
    // and /n= switches the target asks for.
    const char* names[] = {"OKAPO",
                           "quibo_pod.dll",
                           "SIMMOTOR",
                           "Sweepora",
                           "../lib/evil",
                           "vaxo \"C:\\scans\\plate 1.scn\" /s /n=3",
                           "/p \"a \"\"quoted\"\" name\" -dde"};
    int n = 0;
    for (const char* name : names)
        seed("names", QStringLiteral("name-%1").arg(++n), QByteArray(name));
}

// What a capture peer sends, and file names with the variables the capture link expands.
void captureSeeds() {
    // The last text has backslashes but no % or $, so it reaches the target's check that expansion
    // only turns them into slashes.
    const char* texts[] = {"CAPTURE", "capture", "%HOME%/scans/${USER}/weld $N.scn", "C:\\scans\\plate.set"};
    int n = 0;
    for (const char* text : texts)
        seed("capture", QStringLiteral("text-%1").arg(++n), QByteArray(text));
}

void partnerSeeds() {
    CopyDataBlock block;
    block.nCode = 19746;
    // Filled field by field: the program and the pod simulator cannot share one process.
    std::strncpy(block.szPath, "/home/inspector/scans/weld 12.scn", sizeof block.szPath - 1);
    // The whole structure is written, since the target accepts a block of exactly this size only.
    seed("partnerblock", QStringLiteral("block"),
         QByteArray(reinterpret_cast<const char*>(&block), sizeof block));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    g_root = QString::fromLocal8Bit(argv[1]);
    settingsSeeds();
    storeSeeds();
    manipulatorSeeds();
    codecSeeds();
    podSeeds();
    profileSeeds();
    nameSeeds();
    partnerSeeds();
    captureSeeds();
    return 0;
}
