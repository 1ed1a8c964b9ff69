/*
 * Turns the command line into ServerOptions or the first error, and holds the texts the server
 * prints about itself. parseOptions drives an ArgumentReader: next() isolates one option, its name
 * selects a branch, and that branch calls the reader method which takes and checks the value.
 * Those methods return a substitute after a fault instead of stopping, so the recorded error has
 * to be looked at before the options are used.
 */
#include "serveroptions.h"

#include "boardgenerator.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

namespace server {

namespace {

// Decimal digits only, within min to max.
std::optional<std::uint64_t> decimal(std::string_view text, std::uint64_t min, std::uint64_t max)
{
    // The largest 64-bit value, 18446744073709551615, has 20 digits; longer text is refused even
    // when the extra digits are leading zeros.
    if (text.empty() || text.size() > 20)
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests for overflow before multiplying. With the value at 1844674407370955161, a digit 5
        // still fits, while a digit 6 lowers the limit to 1844674407370955160 and is refused.
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    if (value < min || value > max)
        return std::nullopt;
    return value;
}

// An argument as an error message shows it: at most a short prefix, cut where a UTF-8
// character begins, so that a huge value does not fill the terminal.
std::string shown(std::string_view argument)
{
    constexpr std::size_t Shown = 24;
    if (argument.size() <= Shown)
        return std::string(argument);
    std::size_t end = Shown;
    // Bytes of the form 10xxxxxx continue a character. If a two-byte character fills indexes 23
    // and 24, the cut moves back from 24 to 23 and drops it whole.
    while (end > 0 && (static_cast<unsigned char>(argument[end]) & 0xC0) == 0x80)
        --end;
    return std::string(argument.substr(0, end)) + "…";
}

bool isAddress(int family, const std::string &text)
{
    // Sized for IPv6, so the shorter IPv4 result fits too; only the success of the conversion
    // matters, and the bytes are discarded.
    std::array<unsigned char, sizeof(in6_addr)> address{};
    return inet_pton(family, text.c_str(), address.data()) == 1;
}

// A host name's labels: letters, digits and inner hyphens, the last not all digits, which
// would be a malformed address.
bool isHostName(std::string_view text)
{
    if (text.empty() || text.size() > 253)
        return false;
    std::string_view label;
    // The loop also runs with begin equal to the size, so the empty label after a final dot in
    // "a." is seen and refused. After the last label, begin is one past the size and the loop
    // ends.
    for (std::size_t begin = 0; begin <= text.size();) {
        const std::size_t end = std::min(text.find('.', begin), text.size());
        label = text.substr(begin, end - begin);
        const bool valid = !label.empty() && label.size() <= 63 && label.front() != '-' &&
                           label.back() != '-' &&
                           std::all_of(label.begin(), label.end(), [](char c) {
                               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                      (c >= '0' && c <= '9') || c == '-';
                           });
        if (!valid)
            return false;
        begin = end + 1;
    }
    return !std::all_of(label.begin(), label.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A numeric option's name with its inclusive limits, used both to check the value and to word the
// error.
struct NumberOption
{
    std::string_view name;
    std::uint64_t min;
    std::uint64_t max;
};

// The upper limit also makes the cast to int in parseOptions lossless; the same goes for the limit
// of --moves and its 32-bit field.
constexpr NumberOption PortOption{"--port", 0, 65535};
constexpr NumberOption SeedOption{"--seed", 0, std::numeric_limits<std::uint64_t>::max()};
constexpr NumberOption MovesOption{"--moves", 1, 100000};
constexpr NumberOption TreasuresOption{"--treasures", 1, MaxTreasures};
constexpr NumberOption RivalStepsOption{"--rival-steps", 1, MaxRivalSteps};

// Walks the arguments one option at a time: a name with its value after "=" or, when that is
// missing, in the next argument. The first fault is kept, and what is read after it is
// meaningless.
class ArgumentReader
{
public:
    explicit ArgumentReader(std::span<const std::string_view> arguments) : m_arguments(arguments) {}

    // Moves to the next argument and splits it at its first "=", so "--host=a=b" has the value
    // "a=b". Gives false at the end or once an error is recorded.
    bool next()
    {
        if (m_error || m_next == m_arguments.size())
            return false;
        m_argument = m_arguments[m_next++];
        const std::size_t equals = m_argument.find('=');
        m_name = m_argument.substr(0, equals);
        // Without the reset, a value from the previous option would carry over, and a following
        // flag would be refused for having one.
        m_value.reset();
        if (equals != std::string_view::npos)
            m_value = m_argument.substr(equals + 1);
        return true;
    }

    std::string_view name() const { return m_name; }
    const std::optional<OptionError> &error() const { return m_error; }

    void refuse() { fail("Neznámá volba: " + shown(m_argument)); }

    // An option without a value; gives back what it sets.
    bool flag(bool set)
    {
        // Only a value after "=" is refused here. In "--rival 1" the "1" is left unread and is
        // refused on the next round as an unknown option.
        if (m_value)
            fail("Volba " + std::string(m_name) + " nemá hodnotu.");
        return set;
    }

    // Treats a missing value and an empty one, as in "--host=", as the same error, and returns an
    // empty string for both.
    std::string text()
    {
        const std::string_view value = takeValue();
        if (value.empty())
            fail("Volba " + std::string(m_name) + " potřebuje hodnotu.");
        return std::string(value);
    }

    std::uint64_t number(const NumberOption &option)
    {
        // Tells a missing value from a bad one: "--port" as the last argument needs a value, while
        // "--port=" goes on to decimal and is reported as invalid.
        if (!m_value && m_next == m_arguments.size()) {
            fail("Volba " + std::string(m_name) + " potřebuje hodnotu.");
            return 0;
        }
        const std::string_view value = takeValue();
        const std::optional<std::uint64_t> parsed = decimal(value, option.min, option.max);
        if (!parsed)
            fail("Neplatná hodnota volby " + std::string(m_name) + ": " + shown(value) +
                 " (povoleno " + std::to_string(option.min) + " až " + std::to_string(option.max) +
                 ").");
        // The 0 stands in after a fault and may lie outside the option's range; it never reaches
        // the caller of parseOptions, which gets the error instead.
        return parsed.value_or(0);
    }

    // An IP address, an IPv6 one also in brackets, or a host name; gives back the address
    // without brackets.
    std::string host()
    {
        const std::string value = text();
        const bool bracketed = value.size() > 2 && value.front() == '[' && value.back() == ']';
        const std::string host = bracketed ? value.substr(1, value.size() - 2) : value;
        const bool valid =
            bracketed ? isAddress(AF_INET6, host)
                      : isAddress(AF_INET, host) || isAddress(AF_INET6, host) || isHostName(host);
        // An empty value was already reported by text(), so only a non-empty one is judged here.
        if (!value.empty() && !valid)
            fail("Neplatná hodnota volby " + std::string(m_name) + ": " + shown(value) +
                 " (IP adresa nebo jméno počítače).");
        return host;
    }

    RivalTarget rivalTarget()
    {
        const std::string value = text();
        const std::optional<RivalTarget> target = rivalTargetNamed(value);
        if (!value.empty() && !target) {
            // The allowed names are gathered from RivalTargetNames, so the message follows that
            // table; the separator is left out before the first name.
            std::string names;
            for (const RivalTargetName &entry : RivalTargetNames)
                names += (names.empty() ? "" : ", ") + std::string(entry.name);
            fail("Neplatná hodnota volby " + std::string(m_name) + ": " + shown(value) +
                 " (povoleno " + names + ").");
        }
        return target.value_or(RivalTarget::Nearest);
    }

    // Fails unless the condition holds; the text says why.
    void require(bool condition, std::string text)
    {
        if (!condition)
            fail(std::move(text));
    }

private:
    // Prefers the value after "=", otherwise consumes the next argument whatever it looks like:
    // "--seed --quiet" tries "--quiet" as the number. Advancing m_next keeps next() from reading
    // that argument again as an option. Gives an empty view when nothing is left.
    std::string_view takeValue()
    {
        if (!m_value && m_next < m_arguments.size())
            m_value = m_arguments[m_next++];
        return m_value.value_or(std::string_view());
    }

    // Keeps the first error and ignores later ones, so one option may report several faults
    // without hiding the original cause.
    void fail(std::string text)
    {
        if (!m_error)
            m_error = OptionError{std::move(text)};
    }

    // The span and the views below refer to the caller's arguments, which must outlive the reader.
    std::span<const std::string_view> m_arguments;
    // Index of the first argument not yet read, either as an option or as a value.
    std::size_t m_next = 0;
    std::string_view m_argument;
    std::string_view m_name;
    // Empty until a value is found, which differs from a value that is present but has no
    // characters.
    std::optional<std::string_view> m_value;
    std::optional<OptionError> m_error;
};

} // namespace

std::variant<ServerOptions, OptionError> parseOptions(std::span<const std::string_view> arguments)
{
    ServerOptions options;
    ArgumentReader reader(arguments);
    // Views the caller's argument text, so it stays valid while the reader moves on.
    std::optional<std::string_view> firstRivalRule;
    // A repeated option overwrites the earlier one, so the last of --rival and --no-rival decides.
    while (reader.next()) {
        const std::string_view name = reader.name();
        if (name == "--host")
            options.host = reader.host();
        else if (name == PortOption.name)
            options.port = static_cast<int>(reader.number(PortOption));
        else if (name == SeedOption.name)
            options.seed = reader.number(SeedOption);
        else if (name == MovesOption.name)
            options.moves = static_cast<std::int32_t>(reader.number(MovesOption));
        else if (name == TreasuresOption.name)
            options.treasures = static_cast<int>(reader.number(TreasuresOption));
        else if (name == "--rival")
            options.withRival = reader.flag(true);
        else if (name == "--no-rival")
            options.withRival = reader.flag(false);
        else if (name == "--rival-rule")
            options.rules.rivalTarget = reader.rivalTarget();
        else if (name == "--rival-reversed-ties")
            options.rules.reversedTies = reader.flag(true);
        else if (name == "--rival-first")
            options.rules.rivalFirst = reader.flag(true);
        else if (name == RivalStepsOption.name)
            options.rules.rivalSteps = static_cast<int>(reader.number(RivalStepsOption));
        else if (name == "--new-treasures")
            options.rules.newTreasures = reader.flag(true);
        else if (name == "--quiet")
            options.quiet = reader.flag(true);
        else if (name == "--help" || name == "-h")
            options.help = reader.flag(true);
        else if (name == "--version")
            options.version = reader.flag(true);
        else
            reader.refuse();
        // The hyphen at the end of the prefix leaves out --rival itself. An unknown name such as
        // "--rival-x" matches too, but its refusal is already recorded and remains the error
        // reported.
        if (name.starts_with("--rival-") && !firstRivalRule)
            firstRivalRule = name;
    }
    // Checked at the end, since --rival may come after them.
    if (firstRivalRule)
        reader.require(options.withRival,
                       "Volba " + std::string(*firstRivalRule) + " platí jen s --rival.");
    // An error wins over everything read before it, --help and --version included.
    if (reader.error())
        return *reader.error();
    return options;
}

// The ranges and defaults are written out by hand, so a change to the option limits or to the
// initial values in ServerOptions has to be repeated here.
std::string usageText()
{
    return "Použití: poklady-server [volby]\n"
           "\n"
           "Herní server Pokladů: odpovídá na /start a /tah?id=N&pohyb=L|P|D|N.\n"
           "\n"
           "  --host ADRESA      adresa, na které naslouchá (výchozí 127.0.0.1)\n"
           "  --port ČÍSLO       port, 0 vybere volný (výchozí 8080)\n"
           "  --seed ČÍSLO       semínko hracích ploch: hra se stejným číslem má pak\n"
           "                     vždy stejnou plochu (výchozí náhodné)\n"
           "  --moves ČÍSLO      tahy jedné hry, 1 až 100000 (výchozí 100)\n"
           "  --treasures ČÍSLO  poklady na ploše, 1 až 50 (výchozí 10)\n"
           "  --rival            hraje i soupeř serveru\n"
           "  --no-rival         bez soupeře (výchozí)\n"
           "  --rival-rule PRAVIDLO\n"
           "                     s --rival: k jakému pokladu soupeř jde: nearest\n"
           "                     k nejbližšímu (výchozí), value-per-step k tomu s nejvíc\n"
           "                     hodnoty na krok cesty, most-valuable k nejcennějšímu,\n"
           "                     collect-all k nejbližšímu i s nákladem a domů, až když\n"
           "                     žádný nezbyl\n"
           "  --rival-reversed-ties\n"
           "                     s --rival: ze stejně dobrých pokladů soupeř volí\n"
           "                     nejspodnější a nejpravější, z kroků první z N, D, P, L\n"
           "  --rival-first      s --rival: soupeř táhne před tahem hráče\n"
           "  --rival-steps POČET\n"
           "                     s --rival: kroků soupeře za každý tah hráče, 1 až 10\n"
           "                     (výchozí 1)\n"
           "  --new-treasures    po každém sebraném pokladu se objeví nový (ze semínka)\n"
           "  --quiet            nevypisuje jednotlivé požadavky\n"
           "  -h, --help         vypíše tuto nápovědu\n"
           "  --version          vypíše verzi programu\n"
           "\n"
           "Prvním řádkem standardního výstupu je adresa, na které server naslouchá.\n";
}

std::string versionText()
{
    // POKLADY_VERSION must be a string literal, since it is joined to its neighbours at compile
    // time.
    return "poklady-server " POKLADY_VERSION "\nLicence MIT.\n";
}

std::string listeningAddress(const std::string &host, int port)
{
    // A colon is enough to recognise IPv6, as neither an IPv4 address nor an accepted host name
    // contains one.
    const bool ipv6 = host.find(':') != std::string::npos;
    return "http://" + (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

} // namespace server
