package quenlo.demo;

import java.awt.BorderLayout;
import java.awt.Color;
import java.awt.Font;
import java.awt.GraphicsEnvironment;
import java.awt.GridLayout;
import java.awt.event.WindowAdapter;
import java.awt.event.WindowEvent;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import javax.swing.BorderFactory;
import javax.swing.JFrame;
import javax.swing.JLabel;
import javax.swing.JPanel;
import javax.swing.SwingUtilities;
import javax.swing.WindowConstants;

/**
 * A small stand-in for the application ("-jar palvero.jar -g"): a window that shows part of
 * the machine description the launcher published, and sets [load] activated to "1" once it is
 * on the screen. Its process id goes to "palvero-app.pid" in the current folder, so that a
 * script that started the demonstration can close it again.
 */
public final class Aplicacion {
  private static final Path SETTINGS = Path.of("Palvero.ini");

  public static void main(String[] args) throws IOException {
    if (GraphicsEnvironment.isHeadless()) {
      System.err.println("Aplicacion: no display");
      System.exit(1);
    }
    Files.writeString(Path.of("palvero-app.pid"), ProcessHandle.current().pid() + "\n");
    SettingsFile settings = new SettingsFile(SETTINGS);
    SwingUtilities.invokeLater(() -> show(settings));
  }

  private static void show(SettingsFile settings) {
    JFrame frame = new JFrame("Quenlo");
    frame.setDefaultCloseOperation(WindowConstants.EXIT_ON_CLOSE);
    JPanel facts = new JPanel(new GridLayout(0, 2, 12, 4));
    facts.setBorder(BorderFactory.createEmptyBorder(12, 16, 12, 16));
    String[][] shown = {
      {"os", "winos", "Operating system"},
      {"memory", "totmem", "Physical memory (KB)"},
      {"resolution", "resx", "Screen width"},
      {"resolution", "resy", "Screen height"},
      {"load", "colors", "Colours"},
      {"register", "java", "Java started"},
      {"load", "lng", "Language"},
      {"load", "db", "Database"},
    };
    for (String[] fact : shown) {
      facts.add(new JLabel(fact[2]));
      facts.add(new JLabel(valueOf(settings, fact[0], fact[1])));
    }
    JLabel title = new JLabel("Quenlo is running", JLabel.CENTER);
    title.setFont(title.getFont().deriveFont(Font.BOLD, 18f));
    title.setForeground(new Color(18, 52, 96));
    title.setBorder(BorderFactory.createEmptyBorder(12, 0, 0, 0));
    frame.add(title, BorderLayout.NORTH);
    frame.add(facts, BorderLayout.CENTER);
    frame.addWindowListener(
        new WindowAdapter() {
          @Override
          public void windowOpened(WindowEvent e) {
            try {
              settings.write("load", "activated", "1");
            } catch (IOException ex) {
              System.err.println("Aplicacion: cannot report that it is up: " + ex.getMessage());
            }
          }
        });
    frame.pack();
    frame.setLocationRelativeTo(null);
    frame.setVisible(true);
  }

  private static String valueOf(SettingsFile settings, String section, String key) {
    try {
      String value = settings.read(section, key);
      return value == null ? "-" : value;
    } catch (IOException e) {
      return "?";
    }
  }

  private Aplicacion() {}
}
