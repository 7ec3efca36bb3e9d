/*
 * Saves a context as nested tagged chunks, reads it back, and derives a checksum and a text dump
 * from the same fields. Each record's fields sit in a "FLDS" chunk inside the record's own chunk,
 * with child records beside it. WriteBody writes the records one after another and closes with
 * "END "; ReadBody dispatches on the tags and checks counts, ids and sizes as it goes. The
 * checksum and the dump both go through visitAll, so they cover the same records in the same
 * order.
 */
#include "UTSettingsIO.h"
#include "CUTContext.h"
#include <QtEndian>
#include <cstring>
#include <zlib.h>

namespace corvat {
namespace {

// Tags are four bytes without a terminator, so they are compared by length. Shorter names need
// padding, as in "END ".
bool isTag(const char tag[4], const char* want) { return std::memcmp(tag, want, 4) == 0; }

// Begin returns a handle that End needs to close that same chunk. Chunks nest, so the inner one
// must be ended before the outer.
template <class R> void fields(UTWriter& w, const R& r) {
    qsizetype h = w.Begin("FLDS");
    VisitConst(r, w);
    w.End(h);
}

// The common form of a record: its tag around one "FLDS" chunk. Records with children write the
// outer chunk themselves and call fields() inside it.
template <class R> void record(UTWriter& w, const char* tag, const R& r) {
    qsizetype h = w.Begin(tag);
    fields(w, r);
    w.End(h);
}

// The whole field chunk is parsed before the record is visited, so a chunk that doesn't parse
// leaves the record as it was.
template <class R> bool readFields(UTReader payload, R& r) {
    UTFieldReader f;
    if (!f.Parse(payload))
        return false;
    r.Visit(f);
    return true;
}

// Walks the chunks of a payload: "FLDS" fills the record, the rest go to the handler, which
// answers false for a damaged chunk. Unknown chunks are the handler's to skip.
template <class R, class H> bool readRecord(UTReader payload, R& r, H&& handler) {
    char tag[4];
    UTReader part;
    while (!payload.AtEnd()) {
        // Bytes remain but do not make up a chunk, so the payload is damaged. A clean end is
        // caught by the loop condition instead.
        if (!payload.Next(tag, part))
            return false;
        if (isTag(tag, "FLDS")) {
            if (!readFields(part, r))
                return false;
        } else if (!handler(tag, part)) {
            return false;
        }
    }
    return true;
}

// Accepts whatever children turn up, so a plain record with added chunks can still be read.
bool ignore(const char*, UTReader) { return true; }

// A record written by record(): its fields and no children.
template <class R> bool readPlain(UTReader payload, R& r) { return readRecord(payload, r, ignore); }

void writePalette(UTWriter& w, const char* tag, const UTFn9& pal) {
    qsizetype h = w.Begin(tag);
    fields(w, pal);
    // The table is a count followed by a colour and a value for each entry, 4 bytes apiece: 3
    // entries make 4 + 3 * 8 = 28 bytes.
    qsizetype e = w.Begin("ENTS");
    w.U32(uint32_t(pal.GetNumEntries()));
    for (int i = 0; i < pal.GetNumEntries(); ++i) {
        w.U32(pal.m_Colours[size_t(i)]);
        // The value's bit pattern is stored rather than a converted number, so it comes back
        // exactly.
        uint32_t bits;
        std::memcpy(&bits, &pal.m_Values[size_t(i)], 4);
        w.U32(bits);
    }
    w.End(e);
    w.End(h);
}

bool readPalette(UTReader payload, UTFn9& pal) {
    // Filled apart from the caller's palette, which is replaced only when the whole record has
    // been read. After a failure pal is unchanged.
    UTFn9 out;
    bool ok = readRecord(payload, out, [&](const char* tag, UTReader part) {
        if (!isTag(tag, "ENTS"))
            return true;
        uint32_t n;
        // The count is limited before anything is sized from it, and the entries must fill the
        // rest of the chunk exactly: a count of 3 needs 24 more bytes, no fewer and no more.
        if (!part.U32(n) || n > uint32_t(kUTMaxPaletteEntries) || qsizetype(n) * 8 != part.Size())
            return false;
        // Sized directly: a table of more entries than its type takes now still reads.
        out.m_Colours.resize(n);
        out.m_Values.resize(n);
        // The results of these reads need no test, because the size check above has already shown
        // that every entry is present.
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t c, bits;
            part.U32(c);
            part.U32(bits);
            // Only the low 24 bits are the colour; 0xFF102030 is kept as 0x00102030.
            out.m_Colours[i] = c & 0x00FFFFFF;
            std::memcpy(&out.m_Values[i], &bits, 4);
        }
        return true;
    });
    if (ok)
        pal = std::move(out);
    return ok;
}

// Lends a DAC point the Visit that the record functions expect. It holds a reference, so reading
// through it fills the point itself, and the point must outlive it.
struct PointFields {
    CUTDACPoint& p;
    template <class V> void Visit(V& v) {
        v("Posn", p.m_Posn);
        v("Gain", p.m_Gain);
    }
};

void writeDac(UTWriter& w, const CUTDACCurve& curve) {
    qsizetype h = w.Begin("DACC");
    fields(w, curve);
    for (const CUTDACPoint& p : curve.m_Points) {
        // The adapter needs a non-const point even for writing; the writer only takes values from
        // it.
        PointFields f{const_cast<CUTDACPoint&>(p)};
        record(w, "DPNT", f);
    }
    w.End(h);
}

bool readDac(UTReader payload, CUTContext& ctx) {
    // The id 0 is a placeholder. The real one arrives with the fields and is checked once the
    // whole record is read.
    CUTDACCurve curve(0);
    bool ok = readRecord(payload, curve, [&](const char* tag, UTReader part) {
        if (!isTag(tag, "DPNT"))
            return true;
        // Tested before the point is read, so a curve can hold exactly the limit and the next
        // point makes the record fail.
        if (curve.GetNumDACPoints() >= kUTMaxDACPoints)
            return false;
        CUTDACPoint p;
        PointFields f{p};
        if (!readPlain(part, f))
            return false;
        curve.m_Points.push_back(p);
        return true;
    });
    // Usable ids run from 1 to kUTMaxDACCurves - 1. A second curve with an id already present is
    // refused rather than replacing the first.
    if (!ok || curve.m_ID <= 0 || curve.m_ID >= kUTMaxDACCurves || ctx.m_DACCurves.count(curve.m_ID))
        return false;
    ctx.m_DACCurves.emplace(curve.m_ID, std::move(curve));
    return true;
}

void writeTofd(UTWriter& w, const CUTTofd& tofd) {
    qsizetype h = w.Begin("TOFD");
    fields(w, tofd);
    // Without samples the chunk is left out altogether instead of written empty; the reader
    // refuses a sample chunk that describes zero bytes.
    if (tofd.m_pData && tofd.GetSampleBytes() > 0) {
        qsizetype s = w.Begin("SMPL");
        w.Raw(tofd.m_pData, qsizetype(tofd.GetSampleBytes()));
        w.End(s);
    }
    w.End(h);
}

bool readTofd(UTReader payload, CUTTofd& tofd) {
    UTReader samples;
    bool haveSamples = false;
    bool ok = readRecord(payload, tofd, [&](const char* tag, UTReader part) {
        if (isTag(tag, "SMPL")) {
            // Only noted here, not copied: the sample chunk may come before the fields that say
            // how large it should be. Its size is checked after the walk.
            samples = part;
            haveSamples = true;
        }
        return true;
    });
    if (!ok || tofd.m_NumAscans < 0 || tofd.m_NumSamples < 0)
        return false;
    // Multiplied in 64 bits because the counts come from the file: 70000 * 70000 is 4900000000,
    // which an int cannot hold. Both are known to be non-negative by now.
    const int64_t bytes = int64_t(tofd.m_NumAscans) * int64_t(tofd.m_NumSamples);
    if (bytes > kUTMaxTofdSamples)
        return false;
    tofd.m_pData = nullptr;
    if (!haveSamples) {
        // A record without samples describes no A-scans.
        tofd.m_NumAscans = 0;
        tofd.m_NumSamples = 0;
        return true;
    }
    // One byte per sample, and the chunk must match exactly: 200 A-scans of 500 samples need
    // 100000 bytes.
    if (bytes == 0 || samples.Size() != bytes)
        return false;
    const int ascans = tofd.m_NumAscans, per = tofd.m_NumSamples;
    if (!tofd.AllocSamples(ascans, per))
        return false;
    std::memcpy(tofd.m_pData, samples.Data(), size_t(bytes));
    return true;
}

// Gates and the TOFD record are nested in the channel's chunk, so they need no reference back to
// it.
void writeChannel(UTWriter& w, const UTFn7& ch) {
    qsizetype h = w.Begin("CHAN");
    fields(w, ch);
    record(w, "PRBT", ch.m_TxProbe);
    record(w, "PRBR", ch.m_RxProbe);
    for (const auto& [id, gate] : ch.Gates())
        record(w, "GATE", gate);
    if (const CUTTofd* t = ch.GetTofdInfo())
        writeTofd(w, *t);
    w.End(h);
}

bool readChannel(UTReader payload, CUTContext& ctx) {
    // Built locally with a placeholder id and added to the context only when everything in it has
    // been accepted. A damaged channel is therefore never left half-read in the list.
    UTFn7 ch(0);
    bool ok = readRecord(payload, ch, [&](const char* tag, UTReader part) {
        if (isTag(tag, "PRBT"))
            return readPlain(part, ch.m_TxProbe);
        if (isTag(tag, "PRBR"))
            return readPlain(part, ch.m_RxProbe);
        if (isTag(tag, "GATE")) {
            CUTGate g(0);
            // The gate's id is known only after its fields are read, so the test for a duplicate
            // has to follow the read.
            if (!readPlain(part, g) || ch.GetGate(g.m_ID))
                return false;
            CUTGate* added = ch.AddGate(g.m_ID);
            if (!added)
                return false;
            // The assignment below overwrites the gate that AddGate made, so the gate being copied
            // is tied to this channel first.
            g.Bind(&ch);
            *added = g;
            return true;
        }
        if (isTag(tag, "TOFD")) {
            // A channel has at most one TOFD record; a second one counts as damage.
            if (ch.GetTofdInfo())
                return false;
            return readTofd(part, *ch.CreateTofdInfo());
        }
        return true;
    });
    // Ids must lie between 1 and kUTMaxChannels - 1 and be new to the context. These tests come
    // last because the id is read from the channel's own fields.
    if (!ok || ch.m_ID <= 0 || ch.m_ID >= kUTMaxChannels || ctx.GetChannel(ch.m_ID) ||
        ctx.GetNumChannels() >= kUTMaxChannels)
        return false;
    ctx.m_Channels.push_back(ch);
    return true;
}

void writeScanInfo(UTWriter& w, const UTFn11& scan) {
    qsizetype h = w.Begin("SCAN");
    fields(w, scan);
    for (const CUTScanAxis& a : scan.m_Axes)
        record(w, "SAXS", a);
    w.End(h);
}

bool readScanInfo(UTReader payload, UTFn11& scan) {
    // Axes carry no index in the file: the first "SAXS" chunk fills slot 0, the next slot 1. Fewer
    // than the limit leave the remaining slots as they were, one too many fails the read. Slots
    // are filled in place, so a failure can leave some of them changed.
    int axes = 0;
    return readRecord(payload, scan, [&](const char* tag, UTReader part) {
        if (!isTag(tag, "SAXS"))
            return true;
        if (axes >= kUTMaxScanAxes)
            return false;
        return readPlain(part, scan.m_Axes[axes++]);
    });
}

// Gives an entry of the analysis map, which is just a key and a block of bytes, named fields so
// that it can be stored and dumped like any record.
struct AnalysisEntry {
    int32_t kind = 0;
    QByteArray block;
    template <class V> void Visit(V& v) {
        v("Kind", kind);
        v("Block", block);
    }
};

} // namespace

void WriteManip(UTWriter& w, const UTFn15& manip) {
    qsizetype h = w.Begin("MANP");
    fields(w, manip);
    // Writes every slot, not just the first m_NumAxes, so the settings of unused axes survive a
    // save and each slot keeps its position.
    for (const UTFn6& a : manip.m_Axes)
        record(w, "AXIS", a);
    w.End(h);
}

bool ReadManip(UTReader payload, UTFn15& manip) {
    // Read into a copy, as a palette is: the caller's manipulator changes only if all of it is
    // good.
    UTFn15 out;
    int axes = 0;
    bool ok = readRecord(payload, out, [&](const char* tag, UTReader part) {
        if (!isTag(tag, "AXIS"))
            return true;
        if (axes >= kUTMaxAxes)
            return false;
        return readPlain(part, out.m_Axes[axes++]);
    });
    // The number of axes in use is a field from the file and is later used as a loop bound, so it
    // must fit the slots.
    if (!ok || out.m_NumAxes < 0 || out.m_NumAxes > kUTMaxAxes)
        return false;
    manip = out;
    return true;
}

void WriteBody(UTWriter& w, const CUTContext& ctx) {
    record(w, "CTXT", ctx);
    qsizetype c = w.Begin("CAPS");
    // Stored as the raw bytes of the structure, unlike the named fields of the other records. Its
    // member order, sizes and padding are thus part of the file format.
    w.Raw(&ctx.m_Caps.Record(), qsizetype(sizeof(UTCAPS)));
    w.End(c);
    record(w, "SYST", ctx.m_System);
    writeScanInfo(w, ctx.m_ScanInfo);
    record(w, "GEOM", ctx.m_Geometry);
    WriteManip(w, ctx.m_Manip);
    record(w, "REPT", ctx.m_Report);
    record(w, "VTRK", ctx.m_VidTrk);
    writePalette(w, "PDEP", ctx.m_DepthColours);
    writePalette(w, "PAMP", ctx.m_AmpColours);
    writePalette(w, "PTYP", ctx.m_TypeColours);
    writePalette(w, "PTFD", ctx.m_TofdColours);
    for (const auto& [id, curve] : ctx.m_DACCurves)
        writeDac(w, curve);
    for (const UTFn7& ch : ctx.m_Channels)
        writeChannel(w, ch);
    for (const CUTMarker& m : ctx.m_Markers)
        record(w, "MARK", m);
    for (const auto& [kind, block] : ctx.m_Analysis) {
        AnalysisEntry e{kind, block};
        record(w, "ANLY", e);
    }
    // An empty chunk marks the end. The reader takes a body without it as cut short.
    qsizetype e = w.Begin("END ");
    w.End(e);
}

bool ReadBody(UTReader body, CUTContext& ctx) {
    // Lists start empty; records absent from the file keep the model's defaults.
    ctx.m_Channels.clear();
    ctx.m_DACCurves.clear();
    ctx.m_Markers.clear();
    ctx.m_Analysis.clear();
    char tag[4];
    UTReader part;
    while (body.Next(tag, part)) {
        bool ok = true;
        // Ends the read at once; anything after this chunk is not looked at.
        if (isTag(tag, "END "))
            return true;
        if (isTag(tag, "CTXT"))
            ok = readPlain(part, ctx);
        else if (isTag(tag, "CAPS")) {
            UTCAPS caps;
            // The stored structure may be shorter or longer than the present one. Zeroing first
            // gives missing members 0, and the copy stops at whichever size is smaller.
            std::memset(&caps, 0, sizeof caps);
            std::memcpy(&caps, part.Data(), size_t(qMin<qsizetype>(part.Size(), sizeof caps)));
            // The name comes straight from the file and may fill its array, so the last byte is
            // forced to 0 to end the string.
            caps.HwName[sizeof caps.HwName - 1] = 0;
            ctx.m_Caps.Set(caps);
        } else if (isTag(tag, "SYST"))
            ok = readPlain(part, ctx.m_System);
        else if (isTag(tag, "SCAN"))
            ok = readScanInfo(part, ctx.m_ScanInfo);
        else if (isTag(tag, "GEOM"))
            ok = readPlain(part, ctx.m_Geometry);
        else if (isTag(tag, "MANP"))
            ok = ReadManip(part, ctx.m_Manip);
        else if (isTag(tag, "REPT"))
            ok = readPlain(part, ctx.m_Report);
        else if (isTag(tag, "VTRK"))
            ok = readPlain(part, ctx.m_VidTrk);
        else if (isTag(tag, "PDEP"))
            ok = readPalette(part, ctx.m_DepthColours);
        else if (isTag(tag, "PAMP"))
            ok = readPalette(part, ctx.m_AmpColours);
        else if (isTag(tag, "PTYP"))
            ok = readPalette(part, ctx.m_TypeColours);
        else if (isTag(tag, "PTFD"))
            ok = readPalette(part, ctx.m_TofdColours);
        else if (isTag(tag, "DACC"))
            ok = ctx.m_DACCurves.size() < size_t(kUTMaxDACCurves) && readDac(part, ctx);
        else if (isTag(tag, "CHAN"))
            ok = readChannel(part, ctx);
        else if (isTag(tag, "MARK")) {
            CUTMarker m;
            // The limit is tested first, so a marker beyond it isn't even read.
            ok = ctx.m_Markers.size() < size_t(kUTMaxMarkers) && readPlain(part, m);
            if (ok)
                ctx.m_Markers.push_back(m);
        } else if (isTag(tag, "ANLY")) {
            AnalysisEntry e;
            // The conditions run in order: room in the list, a readable entry, a block within its
            // limit, and a kind not yet present. The last two need the entry already read.
            ok = ctx.m_Analysis.size() < size_t(kUTMaxAnalysisEntries) && readPlain(part, e) &&
                 e.block.size() <= kUTMaxAnalysisBlock && !ctx.m_Analysis.count(e.kind);
            if (ok)
                ctx.m_Analysis.emplace(e.kind, e.block);
        }
        // A tag that matched none of the branches leaves ok true, so unknown chunks are passed
        // over here.
        if (!ok)
            return false;
    }
    // A body must end with its end chunk.
    return false;
}

namespace {

// Applies one visitor to every record of the context, with a name for each.
template <class Make> void visitAll(const CUTContext& ctxIn, Make&& make) {
    // Visit is also how records are filled on reading, so it works on non-const fields. A visitor
    // passed in here must only look at them.
    CUTContext& ctx = const_cast<CUTContext&>(ctxIn);
    auto go = [&](const QString& name, auto& rec) {
        // decltype(auto) keeps what make returns as it is: a reference to one shared visitor for
        // the checksum, a new object for the dump. Plain auto would copy the checksum visitor and
        // lose what each record adds.
        decltype(auto) v = make(name);
        rec.Visit(v);
    };
    go(QStringLiteral("Context"), ctx);
    go(QStringLiteral("System"), ctx.m_System);
    go(QStringLiteral("Scan"), ctx.m_ScanInfo);
    // All slots are visited, used or not, so a change in an unused axis also changes the checksum.
    // The same holds for the manipulator's axes below.
    for (int i = 0; i < kUTMaxScanAxes; ++i)
        go(QStringLiteral("Scan.Axis%1").arg(i), ctx.m_ScanInfo.m_Axes[i]);
    go(QStringLiteral("Geometry"), ctx.m_Geometry);
    go(QStringLiteral("Manipulator"), ctx.m_Manip);
    for (int i = 0; i < kUTMaxAxes; ++i)
        go(QStringLiteral("Manipulator.Axis%1").arg(i), ctx.m_Manip.m_Axes[i]);
    go(QStringLiteral("Report"), ctx.m_Report);
    go(QStringLiteral("VideoTracking"), ctx.m_VidTrk);
    const std::pair<const char*, UTFn9*> pals[] = {{"DepthColours", &ctx.m_DepthColours},
                                                   {"AmpColours", &ctx.m_AmpColours},
                                                   {"TypeColours", &ctx.m_TypeColours},
                                                   {"TofdColours", &ctx.m_TofdColours}};
    for (const auto& [name, pal] : pals) {
        const QString base = QLatin1String(name);
        go(base, *pal);
        // Colours and values are a table of their own, so each entry gets a visitor and a name
        // such as "DepthColours.Entry0".
        for (int i = 0; i < pal->GetNumEntries(); ++i) {
            decltype(auto) v = make(base + QStringLiteral(".Entry%1").arg(i));
            v("Colour", pal->m_Colours[size_t(i)]);
            v("Value", pal->m_Values[size_t(i)]);
        }
    }
    for (auto& [id, curve] : ctx.m_DACCurves) {
        const QString base = QStringLiteral("DAC%1").arg(id);
        go(base, curve);
        for (size_t i = 0; i < curve.m_Points.size(); ++i) {
            PointFields f{curve.m_Points[i]};
            go(base + QStringLiteral(".Point%1").arg(i), f);
        }
    }
    for (UTFn7& ch : ctx.m_Channels) {
        const QString base = QStringLiteral("Channel%1").arg(ch.m_ID);
        go(base, ch);
        go(base + QStringLiteral(".TxProbe"), ch.m_TxProbe);
        go(base + QStringLiteral(".RxProbe"), ch.m_RxProbe);
        for (const auto& [id, gate] : ch.Gates())
            go(base + QStringLiteral(".Gate%1").arg(id), const_cast<CUTGate&>(gate));
        if (CUTTofd* t = ch.GetTofdInfo()) {
            go(base + QStringLiteral(".Tofd"), *t);
            // The samples are reduced to a single zlib CRC, which keeps the dump short while a
            // changed sample still shows. Without samples the value is 0.
            uint32_t crc = 0;
            if (t->m_pData)
                crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(t->m_pData), uInt(t->GetSampleBytes())));
            // A second visitor under the record's own name, so the sum appears as one more field
            // of the TOFD record.
            decltype(auto) v = make(base + QStringLiteral(".Tofd"));
            v("SamplesCrc", crc);
        }
    }
    // Markers are named by position, so the same markers in another order give another checksum.
    for (size_t i = 0; i < ctx.m_Markers.size(); ++i)
        go(QStringLiteral("Marker%1").arg(i), ctx.m_Markers[i]);
    for (auto& [kind, block] : ctx.m_Analysis) {
        AnalysisEntry e{kind, block};
        go(QStringLiteral("Analysis%1").arg(kind), e);
    }
    decltype(auto) v = make(QStringLiteral("Caps"));
    // Takes the whole structure as bytes, just as it is written to the file.
    QByteArray caps(reinterpret_cast<const char*>(&ctx.m_Caps.Record()), qsizetype(sizeof(UTCAPS)));
    v("Record", caps);
}

} // namespace

uint32_t ContextCrc(const CUTContext& ctx) {
    UTCrcVisitor crc;
    visitAll(ctx, [&crc](const QString& name) -> UTCrcVisitor& {
        // The record's name goes into the sum ahead of its fields, so equal values in different
        // records don't look alike. Its length is counted in bytes, two for each QChar: "DAC1"
        // adds 8.
        crc.Bytes(name.constData(), name.size() * qsizetype(sizeof(QChar)));
        return crc;
    });
    return crc.Value();
}

void DumpContext(const CUTContext& ctx, QString& text) {
    // Each record gets its own print visitor, made with the record's name; all of them write to
    // the same text.
    visitAll(ctx, [&text](const QString& name) { return UTPrintVisitor(text, name); });
}

} // namespace corvat
