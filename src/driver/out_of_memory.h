#ifndef VORK_DRIVER_OUT_OF_MEMORY_H_
#define VORK_DRIVER_OUT_OF_MEMORY_H_

namespace vork {

/// Installs the terminate handler that ends a run the C++ runtime can no
/// longer carry: with memory so short that not even the exception of a
/// failed allocation can be made, "Low on memory!" and status 9 end the run
/// instead of an abort and a core file. Any other cause of termination
/// keeps the runtime's own handling. Either way the output the run has not
/// finished is removed first.
void end_runs_out_of_memory_cleanly();

/// Where that handler writes "Low on memory!": the console's descriptor,
/// standard error when the listing goes to standard output. Standard
/// output until this is called.
void set_out_of_memory_console(int console_fd);

}  // namespace vork

#endif  // VORK_DRIVER_OUT_OF_MEMORY_H_
