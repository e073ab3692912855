package quenlo.demo;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.List;

/**
 * Palvero.ini as the Java side reads and writes it: one key at a time, section and key names
 * matched regardless of case, every other line kept. A write goes to a temporary file in the
 * same folder that then replaces the original, so the launcher, which polls the file, never
 * reads half of it.
 */
public final class SettingsFile {
  private final Path file;

  public SettingsFile(Path file) {
    this.file = file;
  }

  public String read(String section, String key) throws IOException {
    String current = null;
    for (String line : Files.readAllLines(file, StandardCharsets.UTF_8)) {
      String t = line.strip();
      if (t.startsWith("[") && t.endsWith("]")) {
        current = t.substring(1, t.length() - 1).strip();
      } else if (current != null && current.equalsIgnoreCase(section)) {
        int eq = t.indexOf('=');
        if (eq > 0 && t.substring(0, eq).strip().equalsIgnoreCase(key)) {
          return t.substring(eq + 1).strip();
        }
      }
    }
    return null;
  }

  public void write(String section, String key, String value) throws IOException {
    String text = Files.exists(file) ? Files.readString(file, StandardCharsets.UTF_8) : "";
    String eol = text.contains("\r\n") || text.isEmpty() ? "\r\n" : "\n";
    List<String> lines = new ArrayList<>(text.isEmpty() ? List.of() : List.of(text.split("\r?\n", -1)));
    if (!lines.isEmpty() && lines.get(lines.size() - 1).isEmpty()) lines.remove(lines.size() - 1);
    String entry = key + "=" + value;
    int sectionAt = -1;
    int insertAt = -1;
    boolean done = false;
    for (int i = 0; i < lines.size() && !done; i++) {
      String t = lines.get(i).strip();
      if (t.startsWith("[") && t.endsWith("]")) {
        if (sectionAt >= 0) break;
        if (t.substring(1, t.length() - 1).strip().equalsIgnoreCase(section)) {
          sectionAt = i;
          insertAt = i + 1;
        }
      } else if (sectionAt >= 0) {
        int eq = t.indexOf('=');
        if (eq > 0 && t.substring(0, eq).strip().equalsIgnoreCase(key)) {
          lines.set(i, entry);
          done = true;
        } else if (!t.isEmpty()) {
          insertAt = i + 1;
        }
      }
    }
    if (!done) {
      if (sectionAt < 0) {
        lines.add("[" + section + "]");
        lines.add(entry);
      } else {
        lines.add(insertAt, entry);
      }
    }
    Path folder = file.toAbsolutePath().getParent();
    Path partial = Files.createTempFile(folder, ".Palvero.ini.", ".partial");
    try {
      Files.writeString(partial, String.join(eol, lines) + eol, StandardCharsets.UTF_8);
      Files.move(partial, file, StandardCopyOption.REPLACE_EXISTING, StandardCopyOption.ATOMIC_MOVE);
    } finally {
      Files.deleteIfExists(partial);
    }
  }
}
