/*
 * Turns the command line into a filled MatchOptions, a request for help or version, or an error
 * text for the user. A loop takes the arguments from left to right and checks each value's form
 * and range on its own. Once it has finished, further checks judge combinations of options, so
 * those rules hold whatever order the options came in. The helpers that read values store their
 * error and report failure, and the loop returns it at once, so only the first problem found is
 * shown.
 */
#include "matchoptions.h"

#include <limits>
#include <utility>
#include <variant>
#include <vector>

// The ranges and defaults quoted here are typed by hand. They repeat the bounds passed to
// readNumber and the initial values in MatchOptions, so a change to either has to be made here
// too.
const char matchUsage[] =
    "Použití: poklady-match [volby]\n"
    "\n"
    "Odehraje autopilotem celé hry proti hernímu serveru, bez okna, a vypíše,\n"
    "co která hra přinesla, a souhrn.\n"
    "\n"
    "  --host ADRESA      adresa serveru (výchozí 127.0.0.1)\n"
    "  --port ČÍSLO       port serveru, 1 až 65535 (výchozí 8080)\n"
    "  --games POČET      počet her, 1 až 100000 (výchozí 1)\n"
    "  --strategy greedy  cíl podle hodnoty na délku cesty (výchozí)\n"
    "  --strategy plan    nejlepší plán a hluboký mód\n"
    "  --strategy best    nejsilnější hra: trasa hledaná na modelu pravidel\n"
    "                     a soupeře naučeném z odpovědí\n"
    "  --strategy A,B     víc strategií oddělených čárkou, každá hraje všechny hry\n"
    "  --bot PŘÍKAZ       hraje program PŘÍKAZ (lze opakovat), viz Boti níže\n"
    "  --bot-time MS      s --bot: čas na jeden tah, 1 až 600000 ms (výchozí 1000)\n"
    "  --local            spustí vlastní poklady-server, jeden pro každou\n"
    "                     souběžnou hru z --jobs, a na konci je zastaví\n"
    "  --seed ČÍSLO       s --local: hry 1 až N mají semínka ČÍSLO až ČÍSLO + N - 1,\n"
    "                     tytéž plochy, jaké rozdá poklady-server --seed ČÍSLO\n"
    "                     svým hrám 1 až N\n"
    "  --rival            s --local: na serverech hraje i soupeř\n"
    "  --rival-rule PRAVIDLO, --rival-reversed-ties, --rival-first,\n"
    "  --rival-steps POČET\n"
    "                     s --local a --rival: pravidla soupeře serveru\n"
    "                     (viz poklady-server --help)\n"
    "  --new-treasures    s --local: po každém sebraném pokladu se objeví nový\n"
    "  --treasures POČET  s --local: pokladů na ploše, 1 až 50 (výchozí 10)\n"
    "  --moves POČET      s --local: tahů jedné hry, 1 až 100000 (výchozí 100)\n"
    "  --json             výsledky jako jeden objekt JSON\n"
    "  --save SLOŽKA      každou hru do SLOŽKA/game-0001/, …: odpovědi\n"
    "                     reply-0001.txt, …, tahy moves.txt, záznam game.json\n"
    "                     a chybový výstup bota bot-stderr.txt; s více hráči\n"
    "                     do SLOŽKA/entrant-1/game-0001/, …\n"
    "  --jobs POČET       počet her hraných naráz, 1 až 256 (výchozí 1)\n"
    "  --watch            po každé odpovědi vypíše hrací plochu s vysvětlivkami\n"
    "                     (jen s --jobs 1)\n"
    "  --delay MS         s --watch nebo --replay: čekání mezi tahy, 0 až 60000 ms\n"
    "                     (výchozí 200)\n"
    "  --timeout S        nejdelší čekání na spojení se serverem a na každou jeho\n"
    "                     odpověď, 1 až 3600 s (výchozí 10); hra, na kterou server\n"
    "                     neodpoví včas, skončí chybou\n"
    "  --replay SLOŽKA    ukáže hru uloženou s --save (složku game-NNNN) tah po tahu\n"
    "                     jako --watch a znovu ji sečte\n"
    "  -h, --help         vypíše tuto nápovědu\n"
    "  --version          vypíše verzi programu\n"
    "\n"
    "Sloupec optimum: nejvíc, co hra od své první odpovědi dovolí, přesně\n"
    "spočtené. Bez soupeře podle pravidel, s nimiž počítá strategie best (zdi\n"
    "brání, šlápnutí na poklad ho sebere, šlápnutí domů odevzdá, tah stojí\n"
    "jeden). Se soupeřem jen s --local: prohledáním všech tahů hráče proti\n"
    "soupeři podle pravidel místního serveru včetně jeho voleb. Hra, jejíž\n"
    "hledání nedoběhne do 2 000 000 pozic, ho nemá (hrám s 10 poklady a 100\n"
    "tahy jich stačí méně než 200 000). S --new-treasures zůstává prázdný.\n"
    "Souhrn uvádí průměr optim a podíl odneseného na nich.\n"
    "\n"
    "S --local je ve sloupci id číslo hry v běhu.\n"
    "\n"
    "Více hráčů (víc strategií nebo --bot): každý odehraje tytéž hry; s --local\n"
    "na týchž semínkách (bez --seed zvolených jednou pro všechny), takže hraje\n"
    "tytéž plochy. Souhrn dá každému průměr, medián, směrodatnou odchylku, nejméně,\n"
    "nejvíce, tahy a chyby, každé dvojici průměrný rozdíl s 95% intervalem\n"
    "spolehlivosti ze spárovaných her a výhry, remízy a prohry, a se soupeřem\n"
    "i jeho výsledky a výhry, remízy a prohry proti němu.\n"
    "\n"
    "Boti: PŘÍKAZ se pro každou hru spustí znovu, ve vlastní pracovní složce\n"
    "(s --save SLOŽKA/game-NNNN/bot/), bez shellu, pokud příkaz nepotřebuje jeho\n"
    "znaky | & ; < > ( ) $ ` * ? [ nebo přiřazení. Relativní cesty v příkazu platí\n"
    "od složky, kde běží poklady-match (shellu ji dává proměnná POKLADY_MATCH_DIR).\n"
    "Na standardní vstup dostane každou odpověď serveru: řádek s počtem jejích\n"
    "řádků a pak ty řádky, jak je server poslal. Na každou odpověď kromě té, jež\n"
    "hru ukončí, odpoví na standardní výstup jedním řádkem L, P, D nebo N. Bot,\n"
    "který do --bot-time (první tah navíc do 10 s) neodpoví, skončí nebo odpoví\n"
    "něco jiného, prohraje svou hru s důvodem v tabulce; ostatní hry běží dál.\n"
    "Po konci hry nebo při Ctrl+C se zastaví i všechny jeho procesy.\n"
    "\n"
    "Návratový kód: 0, když každá hra skončila „Konec hry“ nebo tím, že nebylo\n"
    "co sebrat; 1, když některá skončila chybou nebo když server není dostupný\n"
    "či složku pro --save nelze použít (pak se nehraje žádná hra); 2 při\n"
    "chybných volbách.\n";

// Built by joining adjacent string literals, so POKLADY_VERSION must expand to a quoted literal.
const char matchVersion[] = "poklady-match " POKLADY_VERSION "\nLicence MIT.\n";

namespace {

// Decimal digits only, within 0 to max.
std::optional<std::uint64_t> readCount(const QString &text, std::uint64_t max)
{
    // Twenty digits is the length of the largest 64-bit number, so anything longer is refused,
    // even a small value padded with zeros. An empty text needs its own test because the digit
    // loop below would let it through.
    if (text.isEmpty() || text.size() > 20)
        return std::nullopt;
    // toULongLong ignores surrounding whitespace, so " 5" would pass without this test.
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    bool ok = false;
    // Twenty digits can still be too large: 99999999999999999999 passes the tests above and is
    // caught by ok being false.
    const std::uint64_t value = text.toULongLong(&ok);
    if (!ok || value > max)
        return std::nullopt;
    return value;
}

// Holds what parse() and its helpers share: the position in the list and the last error. It is
// meant for a single parse() call on a list that outlives it.
class Parser
{
public:
    explicit Parser(const QStringList &arguments) : m_arguments(arguments) {}

    ParsedOptions parse();

private:
    // The value of the option at m_index, from "=" or the next argument.
    std::optional<QString> value(const QString &name, const std::optional<QString> &inline_);
    // Writes target only on success; on failure target keeps its value and m_error is set. The
    // bounds must not be negative, as max is converted to unsigned, and max must fit 32 bits, as
    // the result is narrowed to that.
    bool readNumber(const QString &name, const QString &text, std::int64_t min, std::int64_t max,
                    std::int32_t &target);

    // A reference, not a copy: the caller's list has to live as long as the parser.
    const QStringList &m_arguments;
    // A member and not a local of the loop, because value() moves it forward when it takes the
    // next argument.
    qsizetype m_index = 0;
    // Set by value(), readNumber() and the flag check just before they report failure, which is
    // why parse() may dereference it straight after one.
    std::optional<OptionsError> m_error;
};

// Returns at the first error, so MatchOptions comes back only when every argument was accepted and
// the combinations agree.
ParsedOptions Parser::parse()
{
    MatchOptions options;
    // These booleans record that an option was given at all. The values cannot tell: "--port 8080"
    // leaves the same port as no option, yet it must still clash with --local.
    bool hostOrPort = false;
    bool delaySet = false;
    bool botTimeSet = false;
    bool others = false; // options besides --replay and --delay
    // Kept apart from the bots so that the entrants can be listed strategies first, even for
    // "--bot X --strategy plan".
    std::vector<MatchStrategy> strategies;
    std::vector<Entrant> bots;
    // The server's rule options given, in order, for the checks at the end.
    QStringList ruleOptions;
    for (m_index = 0; m_index < m_arguments.size(); ++m_index) {
        const QString &argument = m_arguments[m_index];
        QString name = argument;
        std::optional<QString> inlineValue;
        // Only the first "=" divides name from value, so "--bot=run a=b" gives the name "--bot"
        // and the value "run a=b".
        const qsizetype equals = argument.indexOf(u'=');
        // Short options are not split: "-h=1" stays whole and ends up as an unknown option.
        if (argument.startsWith(u"--") && equals > 0) {
            name = argument.left(equals);
            inlineValue = argument.mid(equals + 1);
        }
        // For options that take no value: "--json=1" stores an error and yields false, where
        // dropping the "1" silently could mislead the user.
        const auto flag = [&] {
            if (inlineValue)
                m_error = OptionsError{QStringLiteral("Volba %1 nemá hodnotu.").arg(name)};
            return !inlineValue;
        };
        std::optional<QString> text;
        // Noted before the option is handled, so that --replay can refuse company wherever it
        // stands in the list.
        if (name != u"--replay" && name != u"--delay" && name != u"--help" && name != u"-h" &&
            name != u"--version")
            others = true;
        if (name == u"--help" || name == u"-h") {
            // Ends the parsing here, so later arguments are not looked at and the combination
            // checks do not run. An error earlier on the line still wins: "--games 0 --help"
            // reports the bad count.
            return HelpRequest{};
        } else if (name == u"--version") {
            return VersionRequest{};
        } else if (name == u"--local" || name == u"--json" || name == u"--watch" ||
                   name == u"--rival") {
            // The conditional chain below yields the member itself, which is then set to true. Its
            // last branch takes whatever name is left, here --watch, so a new flag has to be added
            // to both the condition and the chain.
            if (!flag())
                return *m_error;
            (name == u"--local"   ? options.local
             : name == u"--json"  ? options.json
             : name == u"--rival" ? options.rival
                                  : options.watch) = true;
        } else if (name == u"--rival-reversed-ties" || name == u"--rival-first" ||
                   name == u"--new-treasures") {
            if (!flag())
                return *m_error;
            (name == u"--rival-reversed-ties" ? options.rules.reversedTies
             : name == u"--rival-first"       ? options.rules.rivalFirst
                                              : options.rules.newTreasures) = true;
            // The name is kept, not just the fact, so that the checks at the end can quote the
            // option that lacks --local or --rival.
            ruleOptions << name;
        } else if (name == u"--rival-rule") {
            // The assignment tests whether a value is present, not whether it is empty. An empty
            // one goes on to the lookup.
            if (!(text = value(name, inlineValue)))
                return *m_error;
            const std::optional<server::RivalTarget> target =
                server::rivalTargetNamed(text->toStdString());
            if (!target)
                return OptionsError{QStringLiteral("Pravidlo soupeře musí být nearest, "
                                                   "value-per-step, most-valuable nebo "
                                                   "collect-all, ne „%1“.")
                                        .arg(*text)};
            options.rules.rivalTarget = *target;
            ruleOptions << name;
        } else if (name == u"--rival-steps") {
            // The order matters: || stops at a missing value, so *text is read only when there is
            // one. Either failure has already filled m_error. The numeric options below use the
            // same pattern.
            if (!(text = value(name, inlineValue)) ||
                !readNumber(name, *text, 1, server::MaxRivalSteps, options.rules.rivalSteps))
                return *m_error;
            ruleOptions << name;
        } else if (name == u"--treasures" || name == u"--moves") {
            // Both counts share this branch and differ only in their upper bound and target. They
            // are optional in MatchOptions, so the number is read into a plain integer first, and
            // a count never given stays unset.
            const bool treasures = name == u"--treasures";
            std::int32_t count = 0;
            if (!(text = value(name, inlineValue)) ||
                !readNumber(name, *text, 1, treasures ? 50 : 100000, count))
                return *m_error;
            (treasures ? options.treasures : options.moves) = count;
        } else if (name == u"--host") {
            if (!(text = value(name, inlineValue)))
                return *m_error;
            if (text->isEmpty())
                return OptionsError{QStringLiteral("Adresa serveru nesmí být prázdná.")};
            options.host = *text;
            hostOrPort = true;
        } else if (name == u"--port") {
            if (!(text = value(name, inlineValue)) ||
                !readNumber(name, *text, 1, 65535, options.port))
                return *m_error;
            hostOrPort = true;
        } else if (name == u"--games") {
            if (!(text = value(name, inlineValue)) ||
                !readNumber(name, *text, 1, 100000, options.games))
                return *m_error;
        } else if (name == u"--jobs") {
            if (!(text = value(name, inlineValue)) ||
                !readNumber(name, *text, 1, 256, options.jobs))
                return *m_error;
        } else if (name == u"--timeout") {
            if (!(text = value(name, inlineValue)) ||
                !readNumber(name, *text, 1, 3600, options.timeoutSeconds))
                return *m_error;
        } else if (name == u"--delay") {
            if (!(text = value(name, inlineValue)) ||
                !readNumber(name, *text, 0, 60000, options.delayMs))
                return *m_error;
            delaySet = true;
        } else if (name == u"--strategy") {
            if (!(text = value(name, inlineValue)))
                return *m_error;
            // A repeated --strategy replaces the earlier one, whereas each --bot adds another.
            // "--strategy greedy --strategy plan" leaves plan alone.
            strategies.clear();
            // split keeps empty pieces, so "greedy," fails on the piece after the comma and an
            // empty value fails too. Repeats are kept: "plan,plan" makes two entrants.
            for (const QString &piece : text->split(u',')) {
                if (piece == u"greedy")
                    strategies.push_back(MatchStrategy::greedy);
                else if (piece == u"plan")
                    strategies.push_back(MatchStrategy::plan);
                else if (piece == u"best")
                    strategies.push_back(MatchStrategy::best);
                else
                    return OptionsError{
                        QStringLiteral("Strategie musí být greedy, plan nebo best, ne „%1“.")
                            .arg(piece)};
            }
            // There is a first element here, as split returns at least one piece and each piece
            // was either added or ended the parsing.
            options.strategy = strategies.front();
        } else if (name == u"--bot") {
            if (!(text = value(name, inlineValue)))
                return *m_error;
            // The command is split while the options are read, so one that cannot be split is
            // reported before any game starts.
            const auto split = splitBotCommand(*text);
            if (const auto *error = std::get_if<BotCommandError>(&split))
                return OptionsError{error->text};
            // An entrant without a strategy is a bot; reportsEntrants() relies on that. The text
            // as typed is kept beside the split command.
            bots.push_back({std::nullopt, *text, std::get<BotCommand>(split)});
        } else if (name == u"--bot-time") {
            if (!(text = value(name, inlineValue)) ||
                !readNumber(name, *text, 1, 600000, options.botTimeMs))
                return *m_error;
            botTimeSet = true;
        } else if (name == u"--replay") {
            if (!(text = value(name, inlineValue)))
                return *m_error;
            // An empty replayDir means that no replay was asked for, so an empty value would be
            // taken as the option not being given.
            if (text->isEmpty())
                return OptionsError{QStringLiteral("Složka hry pro --replay nesmí být prázdná.")};
            options.replayDir = *text;
        } else if (name == u"--seed") {
            if (!(text = value(name, inlineValue)))
                return *m_error;
            // Read directly and not through readNumber, whose target has 32 bits: a seed may use
            // the whole unsigned 64-bit range.
            options.seed = readCount(*text, std::numeric_limits<std::uint64_t>::max());
            if (!options.seed)
                return OptionsError{
                    QStringLiteral("Semínko musí být celé číslo od 0 do 18446744073709551615.")};
        } else if (name == u"--save") {
            if (!(text = value(name, inlineValue)))
                return *m_error;
            // An empty saveDir means that nothing is saved, so an empty value would silently turn
            // saving off.
            if (text->isEmpty())
                return OptionsError{QStringLiteral("Složka pro odpovědi nesmí být prázdná.")};
            options.saveDir = *text;
        } else if (argument.startsWith(u"-")) {
            // Quotes the whole argument, including any "=value", so the user sees it as typed.
            return OptionsError{QStringLiteral("Neznámá volba: %1").arg(argument)};
        } else {
            return OptionsError{QStringLiteral("Nečekaný argument: %1").arg(argument)};
        }
    }
    // A replay returns before the entrants are filled in and before the checks below. Its entrants
    // stay empty, and --delay is accepted without --watch.
    if (!options.replayDir.isEmpty()) {
        if (others)
            return OptionsError{QStringLiteral("Volbu --replay lze spojit jen s --delay.")};
        return options;
    }
    if (botTimeSet && bots.empty())
        return OptionsError{QStringLiteral("Volba --bot-time platí jen s --bot.")};
    // With neither strategies nor bots the default strategy plays; with bots alone no strategy is
    // added. "--bot X" gives one entrant, and "--bot X --strategy greedy,plan" gives three:
    // greedy, plan, X.
    if (!strategies.empty() || bots.empty())
        for (const MatchStrategy strategy :
             strategies.empty() ? std::vector{options.strategy} : strategies)
            options.entrants.push_back({strategy, {}, {}});
    options.entrants.insert(options.entrants.end(), bots.begin(), bots.end());
    if (options.seed && !options.local)
        return OptionsError{QStringLiteral("Volba --seed platí jen s --local.")};
    // Pairs whether an option was given with its name, so that one message serves all three. With
    // several misplaced, the first in this list is reported.
    for (const auto &[given, option] : {std::pair{options.rival, "--rival"},
                                        std::pair{options.treasures.has_value(), "--treasures"},
                                        std::pair{options.moves.has_value(), "--moves"}})
        if (given && !options.local)
            return OptionsError{
                QStringLiteral("Volba %1 platí jen s --local.").arg(QLatin1StringView(option))};
    // Goes through the rule options in the order given, testing --local before --rival for each.
    // "--rival-first" alone therefore asks for --local, and once that is added, for --rival.
    for (const QString &option : ruleOptions) {
        if (!options.local)
            return OptionsError{QStringLiteral("Volba %1 platí jen s --local.").arg(option)};
        // The prefix includes the closing dash, so only the rival's own rules need a rival;
        // --new-treasures needs just --local.
        if (option.startsWith(u"--rival-") && !options.rival)
            return OptionsError{QStringLiteral("Volba %1 platí jen s --rival.").arg(option)};
    }
    if (options.local && hostOrPort)
        return OptionsError{QStringLiteral("Volbu --local nelze spojit s --host ani --port.")};
    // The games use the seeds from seed to seed + games - 1. Subtracting from the maximum avoids
    // the wrap to zero that the sum could suffer. With the seed 18446744073709551615 one game is
    // accepted, as 0 is subtracted, and two are refused.
    if (options.seed && *options.seed > std::numeric_limits<std::uint64_t>::max() -
                                            static_cast<std::uint64_t>(options.games - 1))
        return OptionsError{QStringLiteral("Semínka her přesahují 18446744073709551615.")};
    // Asks whether --delay was given, not what it holds, as the delay has a default even when
    // nothing is watched.
    if (delaySet && !options.watch)
        return OptionsError{QStringLiteral("Volba --delay platí jen s --watch.")};
    if (options.watch && options.json)
        return OptionsError{QStringLiteral("Volby --watch a --json nelze spojit.")};
    // Compares the value, so an explicit "--jobs 1" goes with --watch.
    if (options.watch && options.jobs > 1)
        return OptionsError{QStringLiteral("Volba --watch platí jen s --jobs 1.")};
    return options;
}

// A value after "=" wins even when empty: "--host=" yields an empty text, not a missing value, and
// the caller decides whether that will do.
std::optional<QString> Parser::value(const QString &name, const std::optional<QString> &inline_)
{
    if (inline_)
        return inline_;
    // Only the end of the list counts as a missing value. The next argument is taken whatever it
    // looks like, so "--save --json" names a folder "--json".
    if (m_index + 1 >= m_arguments.size()) {
        m_error = OptionsError{QStringLiteral("Volbě %1 chybí hodnota.").arg(name)};
        return std::nullopt;
    }
    // Leaves m_index on the value just taken; the loop's own increment then moves to the next
    // option.
    return m_arguments[++m_index];
}

bool Parser::readNumber(const QString &name, const QString &text, std::int64_t min,
                        std::int64_t max, std::int32_t &target)
{
    // readCount enforces the upper bound and the digits, leaving only the lower bound to test. For
    // a port, "70000" and "x" give no number and "0" gives one below 1, all with the same message.
    const std::optional<std::uint64_t> number = readCount(text, static_cast<std::uint64_t>(max));
    if (!number || static_cast<std::int64_t>(*number) < min) {
        // The user's text is filled in last, so a "%2" inside it is not mistaken for a
        // placeholder.
        m_error = OptionsError{
            QStringLiteral("Hodnota volby %1 musí být celé číslo od %2 do %3, ne „%4“.")
                .arg(name)
                .arg(min)
                .arg(max)
                .arg(text)};
        return false;
    }
    target = static_cast<std::int32_t>(*number);
    return true;
}

} // namespace

ParsedOptions parseMatchOptions(const QStringList &arguments)
{
    return Parser(arguments).parse();
}

// A lone bot counts as well, recognised by its missing strategy. The test for emptiness guards
// front(), since the options of a replay have no entrants.
bool reportsEntrants(const MatchOptions &options)
{
    return options.entrants.size() > 1 ||
           (!options.entrants.empty() && !options.entrants.front().strategy);
}
