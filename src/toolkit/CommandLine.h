#pragma once
// A tool's command line, read in order: the tool steps through the arguments and asks what each one is, so
// that options may depend on their place (textshot's --size applies to the texts after it). What every tool
// does the same way is done here: --help and -h print the usage on stdout (exit code 0); a usage error prints
// "<program>: <what is wrong>", a blank line and the usage on stderr (exit code 2).
//
//   toolkit::CommandLine args(argc, argv, "tessary-x", kUsage);
//   while (args.next()) {
//       if (args.is("-o")) args.value(&output, "a file name");
//       else if (args.is("--zoom")) args.wholeNumber(&zoom, 1, 8);
//       else if (!args.isOption()) inputs.push_back(args.argument());
//       else args.unknown();
//   }
//   if (inputs.empty()) args.fail("no input given");   // ignored after --help or an earlier error
//   if (args.stopped()) return args.exitCode();
//
// How it fails: each reading call returns false on a usage error, which is then printed at once; next()
// returns false after it, so only the first error is shown. Values are taken as they are, even when they
// start with '-' (a negative number); an empty value is refused.

#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

namespace toolkit {

class CommandLine {
public:
    // `program` names the tool in messages. `out` and `err` are the streams for the usage and for errors.
    CommandLine(int argc, char** argv, std::string program, std::string usage, std::FILE* out = stdout,
                std::FILE* err = stderr);

    // Steps to the next argument. False at the end, after --help (the usage is then printed) and after a
    // usage error.
    bool next();
    const std::string& argument() const { return argument_; }
    // The current argument is the option `name`.
    bool is(std::string_view name) const { return argument_ == name; }
    // The current argument looks like an option ("-x", "--xy"; a lone "-" does not).
    bool isOption() const { return argument_.size() > 1 && argument_[0] == '-'; }

    // The value after the current option, into `out`. Missing or empty: "<option> needs <what>".
    bool value(std::string* out, std::string_view what = "a value");
    // A number in [low, high]: "<option> needs a number from <low> to <high>, not <text>".
    bool number(double* out, double low, double high);
    bool number(float* out, double low, double high);
    // A number above 0, at most `high`: "<option> needs a number above 0 and at most <high>, not <text>".
    bool positiveNumber(double* out, double high);
    bool positiveNumber(float* out, double high);
    // A whole number in [low, high], in decimal.
    bool wholeNumber(long long* out, long long low, long long high);
    bool wholeNumber(int* out, int low, int high);
    // One of `names`: its index into `index`. Otherwise "<option> needs a, b or c, not <text>".
    bool choice(std::initializer_list<std::string_view> names, std::size_t* index);

    // A usage error about the current argument: "unknown option <arg>" or "unexpected argument <arg>".
    void unknown();
    // A usage error of the caller's own (a missing option, a bad combination). Ignored once stopped, so that
    // checks after the loop need not ask.
    void fail(const std::string& message);

    // --help was given or a usage error happened: the program should end with exitCode().
    bool stopped() const { return stopped_; }
    // 0 after --help, 2 after a usage error (and 0 when neither happened).
    int exitCode() const { return failed_ ? 2 : 0; }

private:
    // The text after the current option, or a usage error ("needs <what>") when there is none.
    const char* takeValue(std::string_view what);
    // A number in [low, high] (above `low` when `aboveLow`); `range` says so in the error.
    bool readNumber(double* out, double low, double high, bool aboveLow, const std::string& range);

    int argc_;
    char** argv_;
    int at_ = 0;
    std::string argument_;
    std::string program_;
    std::string usage_;
    std::FILE* out_;
    std::FILE* err_;
    bool stopped_ = false;
    bool failed_ = false;
};

}  // namespace toolkit
