// tolvane-gen --server: a server by name, without a data source, through FreeTDS over TLS,
// against the stand-in with certificates made by openssl.

#include "CliFixture.h"
#include "support/TestEndpoint.h"

#include <optional>

namespace fs = std::filesystem;
using namespace tolvane::test;

namespace {

// Gen puts this name on the command line and the password itself in the run's environment, so the
// arguments never carry the secret.
constexpr const char* kVariable = "TOLVANE_SERVER_TEST_PASSWORD";
constexpr const char* kPassword = "Tls-Pa55;word";

// One login whose password a connection string must brace, one procedure.
const char* const kFixture = R"json({
  "logins": [{"login": "app", "password": "Tls-Pa55;word", "defaultDatabase": "Sales"}],
  "databases": [{"name": "Sales", "procedures": [
    {"name": "usp_Ping", "parameters": [{"name": "@Id", "type": "int", "output": false}]}]}]
})json";

// Strings in TDS travel as UTF-16 little-endian, so each ASCII character becomes itself and a zero
// byte: "ab" gives 61 00 62 00. It holds for ASCII alone; other bytes would not give their UTF-16
// form.
std::string Utf16(const std::string& ascii)
{
    std::string wide;
    for (const char c : ascii) {
        wide += c;
        wide += '\0';
    }
    return wide;
}

// What a connection's bytes show: whether a TDS packet of the type came in the clear, and
// where the first TLS record straight on the socket begins (npos: none).
struct Record {
    // Set by a packet of type 0x10 (LOGIN7) met before the first TLS record.
    bool clearLogin = false;
    bool clearBatch = false;
    std::size_t firstTlsRecord = std::string::npos;
};

// Walks the TDS packets from the start of the connection, hopping from header to header by the
// length each one gives. A first packet with the length bytes 00 2F moves `at` from 0 to 47; if
// the byte there is 0x17, firstTlsRecord is 47 and the walk is over. Nothing behind that record is
// looked at, so batches sent in the clear after a login in TLS do not set clearBatch.
Record Read(const std::string& bytes)
{
    Record record;
    std::size_t at = 0;
    // A TDS header has 8 bytes; a shorter rest is left unread, as is a packet whose length points
    // past the end.
    while (at + 8 <= bytes.size()) {
        const auto type = static_cast<unsigned char>(bytes[at]);
        // TLS content types, from change_cipher_spec (0x14) to application data (0x17). Handshake
        // bytes wrapped in TDS packets do not count, since this tests the outer type byte, which
        // is 0x12 for a prelogin packet.
        if (type >= 0x14 && type <= 0x17) {
            record.firstTlsRecord = at;
            break;
        }
        record.clearLogin = record.clearLogin || type == 0x10;
        record.clearBatch = record.clearBatch || type == 0x01;
        // The length is big-endian and includes the header: 01 2C is 300. Without the casts a byte
        // from 0x80 up could turn negative where char is signed.
        const std::size_t length =
            static_cast<unsigned char>(bytes[at + 2]) << 8 | static_cast<unsigned char>(bytes[at + 3]);
        // A length below the header's own size cannot be a packet, and a length of 0 would keep
        // the loop on the same spot for ever.
        if (length < 8)
            break;
        at += length;
    }
    return record;
}

EndpointOptions WithCertificate(const std::string& certificate, const std::string& instance = {})
{
    EndpointOptions options;
    options.certificate = certificate;
    options.instance = instance;
    return options;
}

// Each test calls Start with the server it needs, then Gen, then reads what arrived through
// m_endpoint. Server and Gen dereference m_endpoint, so Start has to come first.
class ServerByName : public CliTest {
protected:
    void SetUp() override
    {
        CliTest::SetUp();
        WriteFile(m_fixture, kFixture);
    }

    // Recording is switched on whatever the caller passed, because the tests judge the bytes from
    // Received(). A second call destroys the endpoint before it and makes a new one, so a loop
    // over cases gets a fresh server each time.
    void Start(EndpointOptions options)
    {
        options.record = true;
        m_endpoint.emplace(m_fixture.string(), options);
    }

    // SQL Server's notation puts a comma, not a colon, before the port.
    std::string Server() const { return "localhost," + std::to_string(m_endpoint->Port()); }

    ProcessResult Gen(const std::vector<std::string>& extra)
    {
        std::vector<std::string> args = {"--server", Server(), "--database", "Sales", "--login", "app",
                                         "--password-env", kVariable, "--out", m_out.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return Run(args, WithEnv(kVariable, kPassword));
    }

    // Initialised from m_root, which the base class has set up by then; the file itself is written
    // in SetUp.
    fs::path m_fixture = m_root / "fixture.json";
    std::optional<TestEndpoint> m_endpoint;
};

TEST_F(ServerByName, GeneratesOverASessionEncryptedAndCheckedAgainstTheCa)
{
    Start(WithCertificate("server"));
    const ProcessResult run = Gen({"--procedure", "usp_Ping", "--ca-file", TestCertificates::Get().Ca()});
    ASSERT_EQ(run.exitCode, 0) << run.Describe();
    EXPECT_EQ(run.out, CreatedReport(OutPath("usp_Ping.h"), OutPath("usp_Ping.cpp")));
    // The generated source holds the password as it is, without the braces that a connection
    // string needs around the semicolon.
    EXPECT_TRUE(Contains(ReadOut("usp_Ping.cpp"),
                         "Initialize( _T(\"[usp_Ping]\"), _T(\"Sales\"), _T(\"app\"), _T(\"Tls-Pa55;word\"))"));
    const std::vector<std::string> connections = m_endpoint->Received();
    // With no connection recorded the loop below would check nothing and still pass.
    ASSERT_FALSE(connections.empty());
    for (const std::string& bytes : connections) {
        const Record record = Read(bytes);
        // The handshake, then TLS only: no LOGIN7 and no batch in the clear, and the password
        // nowhere, as typed or as UTF-16.
        EXPECT_NE(record.firstTlsRecord, std::string::npos);
        EXPECT_FALSE(record.clearLogin);
        EXPECT_FALSE(record.clearBatch);
        EXPECT_FALSE(Contains(bytes, Utf16(kPassword)));
        EXPECT_FALSE(Contains(bytes, kPassword));
    }
    EXPECT_FALSE(Contains(run.err, kPassword));
}

// The first two cases name the usual CA, so the certificate itself has to fail. The third presents
// the certificate that passes in the test above but names another CA, so the issuer alone makes
// the difference.
TEST_F(ServerByName, CertificatesThatFailTheCheckEndTheRunWithTheRiskOfAcceptingThem)
{
    struct Case {
        const char* certificate;
        bool otherCa;
    };
    for (const Case c : {Case{"wronghost", false}, Case{"expired", false}, Case{"server", true}}) {
        Start(WithCertificate(c.certificate));
        const TestCertificates& made = TestCertificates::Get();
        const ProcessResult run = Gen({"--all", "--ca-file", c.otherCa ? made.OtherCa() : made.Ca()});
        EXPECT_EQ(run.exitCode, 1) << c.certificate << run.Describe();
        EXPECT_TRUE(Contains(run.err, "Adaptive Server connection failed")) << run.Describe();
        EXPECT_TRUE(Contains(run.err, "the server's certificate failed the check")) << run.Describe();
        EXPECT_TRUE(Contains(run.err, "--trust-server-certificate would accept it, but then anyone between"))
            << run.Describe();
        EXPECT_FALSE(Contains(run.err + run.out, kPassword));
        EXPECT_FALSE(fs::exists(m_out / "usp_Ping.h"));
        // The check has to fail before the login is sent: a refusal after LOGIN7 would come too
        // late for the password.
        for (const std::string& bytes : m_endpoint->Received())
            EXPECT_FALSE(Read(bytes).clearLogin) << c.certificate;
    }
}

TEST_F(ServerByName, TrustingTheCertificateConnectsWithAWarning)
{
    // This certificate is refused in the test above, so success here comes from the option; no CA
    // file is given.
    Start(WithCertificate("wronghost"));
    const ProcessResult run = Gen({"--all", "--trust-server-certificate"});
    ASSERT_EQ(run.exitCode, 0) << run.Describe();
    EXPECT_TRUE(Contains(run.err, "warning: --trust-server-certificate: the server's certificate is not checked"))
        << run.Describe();
    EXPECT_TRUE(fs::exists(m_out / "usp_Ping.cpp"));
}

TEST_F(ServerByName, AServerThatCannotEncryptIsRefusedWhenEncryptionIsMandatory)
{
    Start({});
    const ProcessResult run = Gen({"--all", "--ca-file", TestCertificates::Get().Ca()});
    EXPECT_EQ(run.exitCode, 1) << run.Describe();
    EXPECT_TRUE(Contains(run.err, "the server cannot encrypt (it has no certificate), and encryption is mandatory"))
        << run.Describe();
    // A missing certificate must not be reported as one that was checked and refused.
    EXPECT_FALSE(Contains(run.err, "certificate failed the check"));
    // This has to come before the second run, which logs in to the same endpoint without
    // encryption.
    for (const std::string& bytes : m_endpoint->Received())
        EXPECT_FALSE(Read(bytes).clearLogin);
    // Optional encryption goes on in the clear with such a server.
    const ProcessResult optional = Gen({"--all", "--encrypt", "optional"});
    EXPECT_EQ(optional.exitCode, 0) << optional.Describe();
}

// The opposite of mandatory encryption, where TLS lasts for the whole connection: here it ends
// after the login. Read stops at the first TLS record, so the later batches are found by searching
// for their text instead of through clearBatch.
TEST_F(ServerByName, OptionalEncryptionEncryptsTheLoginOnly)
{
    Start(WithCertificate("server"));
    const ProcessResult run = Gen({"--all", "--encrypt", "optional", "--ca-file", TestCertificates::Get().Ca()});
    ASSERT_EQ(run.exitCode, 0) << run.Describe();
    for (const std::string& bytes : m_endpoint->Received()) {
        const Record record = Read(bytes);
        EXPECT_FALSE(record.clearLogin);
        EXPECT_FALSE(Contains(bytes, Utf16(kPassword)));
        // After the login in TLS, the batches come in the clear, as negotiated.
        EXPECT_TRUE(Contains(bytes.substr(record.firstTlsRecord), Utf16("sp_stored_procedures")));
    }
}

TEST_F(ServerByName, AnInstanceIsFoundThroughSqlServerBrowser)
{
    Start(WithCertificate("server", "SALES"));
    // Run is called directly because Gen would pass the port. With a name and an instance the
    // driver has to ask for the port, and SALES must match the instance given to Start.
    const ProcessResult run = Run({"--server", "localhost\\SALES", "--database", "Sales", "--login", "app",
                                   "--password-env", kVariable, "--ca-file", TestCertificates::Get().Ca(), "--list"},
                                  WithEnv(kVariable, kPassword));
    EXPECT_EQ(run.exitCode, 0) << run.Describe();
    EXPECT_EQ(run.out, "usp_Ping\n");
}

// Each combination must be refused from the options alone, with exit code 2; a connection that
// fails ends with 1, as the tests above expect.
TEST_F(ServerByName, WhatTheDriverCannotDoIsAUsageError)
{
    struct Case {
        std::vector<std::string> options;
        const char* reason;
    };
    const std::string ca = TestCertificates::Get().Ca();
    // The first case gives no encryption option and is still told that mandatory encryption needs
    // a CA file, so mandatory is the default.
    const Case cases[] = {
        {{}, "with the driver FreeTDS, mandatory encryption needs --ca-file FILE|system"},
        {{"--encrypt", "strict", "--ca-file", ca}, "FreeTDS 1.3 has no TDS 8"},
        {{"--encrypt", "strict", "--trust-server-certificate"}, "does not go with --trust-server-certificate"},
        {{"--driver", "ODBC Driver 17 for SQL Server", "--encrypt", "strict"},
         "the driver ODBC Driver 17 for SQL Server cannot encrypt strictly"},
        {{"--authentication", "ActiveDirectoryPassword", "--ca-file", ca},
         "the driver FreeTDS has no login ActiveDirectoryPassword"},
        {{"--authentication", "ActiveDirectoryMsi", "--ca-file", ca}, "the driver FreeTDS has no login ActiveDirectoryMsi"},
        {{"--driver", "SQLite3", "--ca-file", ca}, "the driver SQLite3 is not one for SQL Server"},
        {{"--ca-file", (m_root / "missing.pem").string()}, "does not exist"},
    };
    // A server that would accept a login is running, so an empty Received() after the loop shows
    // that no case got as far as connecting.
    Start(WithCertificate("server"));
    for (const Case& c : cases) {
        const ProcessResult run = Gen(c.options);
        EXPECT_EQ(run.exitCode, 2) << run.Describe();
        EXPECT_TRUE(Contains(run.err, c.reason)) << run.Describe();
    }
    EXPECT_TRUE(m_endpoint->Received().empty());  // refused before any connection
}

// No connection is made; the endpoint is started for its driver configuration. The output is
// compared whole, so one more driver in the list would fail the test.
TEST_F(ServerByName, DriversListsTheSqlServerDriversOnly)
{
    Start({});  // its private configuration lists FreeTDS alone
    const ProcessResult run = Run({"--drivers"});
    EXPECT_EQ(run.exitCode, 0) << run.Describe();
    EXPECT_EQ(run.out, "FreeTDS\n");
}

}  // namespace

namespace {

// Only the refusal can run here (Microsoft's driver is not in Debian); what Connect gets is
// the same for a catalogue file.
TEST_F(CliTest, EntraLoginsLeaveNoSecretInConnect)
{
    WriteCatalogue(kTwoProcedures);
    // All five modes must give the same source, whether or not they use a password.
    for (const char* mode : {"ActiveDirectoryPassword", "ActiveDirectoryServicePrincipal", "ActiveDirectoryMsi",
                             "ActiveDirectoryIntegrated", "ActiveDirectoryInteractive"}) {
        // Each pass writes over the pair of the pass before; --force keeps a difference between
        // modes from ending as a refusal to overwrite.
        const ProcessResult run = Generate({"--procedure", "usp_Ping", "--force", "--login", "client-id",
                                            "--authentication", mode, "--password-env", kVariable},
                                           WithEnv(kVariable, "client-secret"));
        ASSERT_EQ(run.exitCode, 0) << mode << run.Describe();
        const std::string source = ReadOut("usp_Ping.cpp");
        // A login and a password are both given to the run, yet both arguments must be empty while
        // the database stays.
        EXPECT_TRUE(Contains(source, "Initialize( _T(\"[usp_Ping]\"), _T(\"Sales\"), _T(\"\"), _T(\"\"))")) << mode;
        EXPECT_FALSE(Contains(source, "client-secret")) << mode;
    }
}

}  // namespace
