#include "TofdScanFixture.h"

#include "outside/corvat/CUTTofd.h"

namespace tofdtest {

CUTContext makeContext(int M, int N) {
    CUTContext context;
    context.SetupDefaults(UT_TOFD);
    UTFn7* channel = context.GetChannel(context.GetChannelID(0));
    CUTTofd* record = channel->CreateTofdInfo();
    if (M > 0 && N > 0 && record->AllocSamples(M, N)) {
        for (int c = 0; c < M; ++c)
            for (int r = 0; r < N; ++r)
                record->m_pData[c * N + r] = patternSample(c, r);
    }
    return context;
}

::testing::AssertionResult holdsPattern(const CUTContext& context, int M, int N) {
    const UTFn7* channel = context.GetChannel(context.GetChannelID(0));
    const CUTTofd* record = channel ? channel->GetTofdInfo() : nullptr;
    if (!record || !record->m_pData)
        return ::testing::AssertionFailure() << "no samples";
    if (record->m_NumAscans != M || record->m_NumSamples != N)
        return ::testing::AssertionFailure() << record->m_NumAscans << " x " << record->m_NumSamples;
    for (int c = 0; c < M; ++c)
        for (int r = 0; r < N; ++r)
            if (record->m_pData[c * N + r] != patternSample(c, r))
                return ::testing::AssertionFailure() << "sample " << c << "," << r;
    return ::testing::AssertionSuccess();
}

bool writeScanFile(const CUTContext& context, const QString& path) {
    return context.Save(path) != FALSE;
}

} // namespace tofdtest
