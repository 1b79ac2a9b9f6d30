#ifndef VORK_DRIVER_EXIT_STATUS_H_
#define VORK_DRIVER_EXIT_STATUS_H_

namespace vork {

/// Every way a run ends, as the exit status the process returns. Some
/// shortages of memory share a number: each has its own name for what ran
/// short.
enum ExitStatus : int {
  kExitOk = 0,               ///< normal end
  kExitUsage = 1,            ///< fewer than two arguments
  kExitIdenticalNames = 2,   ///< input and output are the same file
  kExitInputMeasure = 3,     ///< the input cannot be opened to measure it
  kExitInputOpen = 4,        ///< the input cannot be opened as a stream
  kExitOutputCreate = 5,     ///< the output cannot be created
  kExitDizOpen = 6,          ///< the STRIPDIZ file cannot be opened
  kExitInvalidRatio = 7,     ///< a STRIPDIZ file without a ratio switch
  kExitDizMemory = 8,        ///< not even one STRIPDIZ entry fits in memory
  kExitPassMemory = 9,       ///< a buffer of the pass (the word-wrap buffer, a chunk) cannot be allocated
  kExitRunBufferMemory = 9,  ///< the input's and the output's buffers cannot be allocated
  kExitMemoryGone = 9,       ///< memory ran out where not even an exception could be made
  kExitOutputMeasure = 10,   ///< the output cannot be opened again to measure it
  kExitBreak = 11,           ///< the break key
  kExitWrapCopyMemory = 12,  ///< the word-wrap writer's copy cannot be allocated
  kExitWriteError = 13,      ///< writing or closing the output failed
  kExitReadError = 14,       ///< reading the input or the STRIPDIZ file failed
};

}  // namespace vork

#endif  // VORK_DRIVER_EXIT_STATUS_H_
