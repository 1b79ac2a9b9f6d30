/*
 * Writes the text a run shows on its console, one piece per call, and keeps no state between
 * calls. Several pieces leave their line open: the settings stop after a label, the list progress
 * after a bracket, the status line at its percentage, and whatever is written next completes them.
 * The caller must therefore keep the order of settings, list progress, status line, completion,
 * elapsed time and statistics. One switch table feeds both the usage text and the settings echo.
 */
#include "driver/report.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "driver/options.h"
#include "driver/switches.h"
#include "output/output_formats.h"
#include "platform/clock.h"

namespace vork {

namespace {

/// The first progress line: 33 blanks, "Sorting " and the top of a bracket.
constexpr std::string_view kProgressTop = "                                 Sorting \xFA\xF9\xBF\n";
/// The second progress line, which the next message continues.
constexpr std::string_view kProgressBottom = "                                           \xC0\xC4\xC4\xF9\xFA\x10 ";

}  // namespace

void print_list_progress(Console& console) {
  console.write_cp437(kProgressTop);
  console.write_cp437(kProgressBottom);
  console.flush();
}

void print_list_warning(Console& console) {
  console.write("Warning:  Low on memory!\n");
  // Flushed before the pause, or the warning could sit in a buffer for the second in which the
  // user should see it.
  console.flush();
  pause_one_second();
  // The warning ended the open progress line, so its second half is drawn again for the caller's
  // "Done!" to follow.
  console.write_cp437(kProgressBottom);
  console.flush();
}

void print_banner(Console& console) {
  console.write("\nVORK - BBS File Listing Cleaner v1.0\n");
  console.write("       Strips colour codes, clutter and nuked files from your file listings.\n\n");
}

void print_usage(Console& console) {
  print_banner(console);
  console.write("Usage:\n   VORK dir out");
  for (const Switch& s : kSwitches) console.printf(" [-%c]", s.letter);
  console.write(
      " [-X diz]\n\n"
      "        dir     path and filename to your directory file          (mandatory)\n"
      "        out     path and filename of the output file              (mandatory)\n");
  for (const Switch& s : kSwitches) {
    // The precision takes the length from the view, which need not end in a null character; the
    // width then pads the text to 50 so that the defaults line up.
    console.printf("        -%c      %-50.*s(def: no)\n", s.letter, static_cast<int>(s.usage.size()), s.usage.data());
  }
  console.write(
      "        -X      ratio for STRIPDIZ comparison (1-9, 0-disable)    (optional)\n"
      "        diz     path and filename to your STRIPDIZ file           (optional)\n\n"
      "Note: VORK will zap any line that does not have any alpha-numeric characters.\n");
}

void print_help(Console& console) {
  print_usage(console);
  console.write(
      "\n"
      "Also:\n"
      "        -                       as dir: standard input; as out: standard output\n");
  // The formats' names from their table, in the column of the other options.
  const std::string formats = "--format=" + output_format_names();
  // Eight blanks, 22 for the option and two more put the text at the 32-blank indent of the lines
  // below. A longer list of formats is not cut but pushes its text to the right.
  console.printf("        %-22s  write the cleaned listing (dir, the default),\n", formats.c_str());
  console.write(
      "                                or its records as JSON Lines or CSV\n"
      "        --layout=auto|pcboard   learn the listing's columns (auto, the default),\n"
      "                                or take the PCBoard DIR columns as they are\n"
      "        --no-report             write no report, banner or percentage: only\n"
      "                                warnings and errors, on standard error\n"
      "        --help, -h              show this text\n"
      "        --version, -V           show the version and the licence\n");
}

void print_settings(Console& console, const RunOptions& options, std::string_view input, std::string_view output) {
  console.printf("       Input File              : %-40s\n", lower_case_copy(input).c_str());
  console.printf("       Output File             : %-40s\n", lower_case_copy(output).c_str());
  for (const Switch& s : kSwitches) {
    console.printf("       %-24.*s: %s\n", static_cast<int>(s.label.size()), s.label.data(),
                   is_set(options, s) ? "yes" : "no");
  }
  // No line end here: the list's name, "none" or the message of a failed opening goes on the same
  // line.
  console.write("       STRIPDIZ File           : ");
}

void print_open_failure(Console& console, std::string_view name) {
  console.write("Unable to open \"");
  console.write(upper_case_copy(name));
  console.write("\"!\n");
}

std::string_view status_label(bool quiet) {
  // The longer label is 38 characters, which puts the percentage at column 39, the column
  // print_completion returns to.
  return quiet ? "                         Status: Working..." : "                              Status: ";
}

void print_status_line(Console& console, bool quiet) {
  console.write(status_label(quiet));
  // Off a terminal nothing is redrawn: the line is completed at the end.
  if (!quiet && console.is_terminal()) console.write("00.00%");
}

void print_completion(Console& console, bool quiet) {
  // The quiet label has no percentage to replace, so this is appended and the line reads
  // "Working...Done!".
  if (quiet) {
    console.write("Done!\n\n");
    return;
  }
  // Going back to the percentage lets "100.00%" overwrite it; with seven characters against the
  // six of "00.00%", nothing of the old text remains.
  console.move_to_column(39);
  console.write("100.00%\n\n");
}

void print_elapsed(Console& console, std::int64_t start_ticks, std::int64_t now_ticks) {
  // The cast drops the fraction, so 59.9 seconds are reported as 59.
  auto seconds = static_cast<std::int32_t>(static_cast<double>(now_ticks - start_ticks) / kTicksPerSecond);
  console.printf("             (Yikes and gadzooks!  That took about (%" PRId32 ") seconds.)\n\n", seconds);
}

// The caller fills in new_size first, since the output can be measured only once it is complete.
void print_statistics(Console& console, const RunStats& stats) {
  console.printf("                           Total # of Files: %-8" PRId64 "\n", stats.files_kept);
  // The counter stands one above the number shown: lines_read of 101 prints as 100.
  console.printf("           Old # of Lines: %-8" PRId64 "          New # of Lines: %-8" PRId64 "\n",
                 stats.lines_read - 1, stats.lines_written);
  console.printf("           Old Filesize  : %-8" PRId64 "          New Filesize  : %-8" PRId64 "\n", stats.old_size,
                 stats.new_size);
}

}  // namespace vork
