#ifndef VORK_LISTING_PASS_RESULT_H_
#define VORK_LISTING_PASS_RESULT_H_

namespace vork {

/// How a step of the pass over the listing ended: kGoOn, or why the pass
/// stops. Every step of the pass, the word wrap's included, answers in it.
enum class PassResult {
  kGoOn,            ///< the step is done and the pass goes on
  kEnd,             ///< the input is exhausted and everything is written
  kBreak,           ///< the break key was pressed
  kWriteError,      ///< writing the output failed
  kReadError,       ///< reading the input failed
  kNoBufferMemory,  ///< the word-wrap buffer could not be allocated
  kNoCopyMemory,    ///< the word-wrap writer's copy could not be allocated
};

}  // namespace vork

#endif  // VORK_LISTING_PASS_RESULT_H_
