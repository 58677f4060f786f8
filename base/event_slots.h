#pragma once
// Which device owns each of the event scheduler's slots, in one list so that
// no two devices share one. Slots 0, 6, 9, 10 and 16 are free.
namespace naomi2::slot {

inline constexpr int kRenderDone = 1;     // tile accelerator: render finished
inline constexpr int kLine = 2;           // video timing: next line
inline constexpr int kTransferDone = 3;   // tile accelerator: list transfer finished
inline constexpr int kClock = 4;          // sound chip: real-time clock second
inline constexpr int kSample = 5;         // sound chip: next output sample
inline constexpr int kG1Dma = 7;          // media board: next G1 DMA step
inline constexpr int kMaple = 8;          // Maple DMA: answers due
inline constexpr int kScifTx = 11;        // serial port: character sent
inline constexpr int kScifBreak = 12;     // serial port: break held
inline constexpr int kTmu0 = 13;          // timer channel c uses kTmu0 + c
inline constexpr int kNetwork = 17;       // media board: network second
inline constexpr int kCount = 18;

}  // namespace naomi2::slot
