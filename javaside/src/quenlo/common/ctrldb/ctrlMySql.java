package quenlo.common.ctrldb;

import java.io.IOException;
import java.io.InputStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.sql.Connection;
import java.sql.DriverManager;
import java.sql.SQLException;
import java.sql.Statement;
import java.util.Properties;
import quenlo.demo.SettingsFile;

/**
 * The database controller: connects to the database its first argument names
 * ("//localhost/mysql") and leaves its verdict in [load] db of Palvero.ini in the current
 * folder: "1" connected, "0" the database could not be reached (the launcher explains a
 * failed start), "-1" the controller cannot work at all here (no database settings or no
 * driver), after which the launcher ends without a message. The remaining arguments (" > " and
 * a log path) are not used.
 *
 * <p>The database settings are read from the file PALVERO_DB_OPTIONS names, else
 * "palvero-db.properties" in the current folder: user, password and port.
 */
public final class ctrlMySql {
  private static final Path SETTINGS = Path.of("Palvero.ini");

  public static void main(String[] args) {
    String verdict = verdict(args);
    try {
      new SettingsFile(SETTINGS).write("load", "db", verdict);
    } catch (IOException e) {
      System.err.println("ctrlMySql: cannot write the verdict: " + e.getMessage());
      System.exit(2);
    }
    System.exit(verdict.equals("1") ? 0 : 1);
  }

  static String verdict(String[] args) {
    if (args.length < 1 || !args[0].startsWith("//")) {
      System.err.println("ctrlMySql: expected //host/database as the first argument");
      return "-1";
    }
    String optionsPath = System.getenv("PALVERO_DB_OPTIONS");
    Path options = Path.of(optionsPath != null ? optionsPath : "palvero-db.properties");
    Properties settings = new Properties();
    try (InputStream in = Files.newInputStream(options)) {
      settings.load(in);
    } catch (IOException e) {
      System.err.println("ctrlMySql: no database settings in " + options + ": " + e.getMessage());
      return "-1";
    }
    try {
      Class.forName("org.mariadb.jdbc.Driver");
    } catch (ClassNotFoundException e) {
      System.err.println("ctrlMySql: no MariaDB driver on the class path");
      return "-1";
    }
    String url = "jdbc:mariadb:" + withPort(args[0], settings.getProperty("port", "3306"));
    Properties login = new Properties();
    login.setProperty("user", settings.getProperty("user", ""));
    login.setProperty("password", settings.getProperty("password", ""));
    login.setProperty("connectTimeout", "5000");
    try (Connection connection = DriverManager.getConnection(url, login);
        Statement statement = connection.createStatement()) {
      statement.execute("SELECT 1");
      return "1";
    } catch (SQLException e) {
      System.err.println("ctrlMySql: " + url + ": " + e.getMessage());
      return "0";
    }
  }

  /** "//host/db" with the port added when the address names none. */
  static String withPort(String address, String port) {
    int slash = address.indexOf('/', 2);
    String host = slash < 0 ? address.substring(2) : address.substring(2, slash);
    String rest = slash < 0 ? "" : address.substring(slash);
    return host.contains(":") ? address : "//" + host + ":" + port + rest;
  }

  private ctrlMySql() {}
}
