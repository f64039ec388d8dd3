"""Subtitle files in legacy code pages, made from sentences written for them.

Each language has a few dozen lines of dialogue. A sample is a SubRip file
of those lines in a shuffled order (fixed seeds), some cues of two lines,
some in italics or with dialogue dashes, some with CRLF line ends; it is
the whole file, its first 15 cues (as a player reads the head), or its first
3 cues (a clip), where the detectors have little to go on.
"""

from __future__ import annotations

import random
from dataclasses import dataclass

# (language, code pages its files are written in, lines)
LANGUAGES: list[tuple[str, tuple[str, ...], list[str]]] = [
    (
        "czech",
        ("cp1250",),
        [
            "Příliš žluťoučký kůň úpěl ďábelské ódy.",
            "Kde jsi byl celou noc? Čekala jsem na tebe.",
            "To není moje chyba, přísahám.",
            "Musíme odsud zmizet, než se vrátí.",
            "Řekni mi pravdu, aspoň jednou v životě.",
            "Děkuji vám za všechno, co jste pro nás udělali.",
            "Už je pozdě. Zítra ráno musím do práce.",
            "Proč se na mě tak díváš?",
            "Ta zbraň není nabitá, že ne?",
            "Počkej tady a nikomu neotvírej.",
            "Tohle město se za deset let hodně změnilo.",
            "Nevěřím ti ani slovo.",
            "Můžeš mi podat tu tašku? Děkuju.",
            "Šéf chce ten případ uzavřít do pátku.",
            "Jestli to zjistí policie, jsme v háji.",
            "Všechno bude v pořádku, slibuju.",
            "Kdo ti dal tohle číslo?",
            "Ještě jednou a vyhodím tě z okna.",
            "Dívka v červeném kabátě odešla před hodinou.",
            "Zavolej mi, až budeš na nádraží.",
        ],
    ),
    (
        "hungarian",
        ("cp1250",),
        [
            "Árvíztűrő tükörfúrógép.",
            "Hol voltál egész éjjel? Vártalak.",
            "Ez nem az én hibám, esküszöm.",
            "Tűnjünk el innen, mielőtt visszajön.",
            "Mondd meg az igazat, legalább egyszer.",
            "Köszönöm, hogy ilyen gyorsan ideértél.",
            "Már késő van. Holnap korán kelek.",
            "Miért nézel így rám?",
            "Ugye nincs megtöltve az a fegyver?",
            "Várj itt, és senkinek ne nyiss ajtót!",
            "Ez a város sokat változott tíz év alatt.",
            "Egy szavadat sem hiszem el.",
            "Ide tudnád adni azt a táskát? Köszi.",
            "A főnök péntekig le akarja zárni az ügyet.",
            "Ha a rendőrség megtudja, végünk van.",
            "Minden rendben lesz, ígérem.",
            "Ki adta neked ezt a számot?",
            "Még egyszer, és kidoblak az ablakon.",
            "A piros kabátos lány egy órája ment el.",
            "Hívj fel, ha odaértél a pályaudvarra.",
        ],
    ),
    (
        "croatian",
        ("cp1250",),
        [
            "Neće da izađe iz sobe.",
            "Gdje si bio cijelu noć? Čekala sam te.",
            "To nije moja krivica, kunem se.",
            "Moramo otići odavde prije nego što se vrati.",
            "Reci mi istinu, barem jednom u životu.",
            "Hvala vam na svemu što ste učinili za nas.",
            "Već je kasno. Sutra ujutro idem na posao.",
            "Zašto me tako gledaš?",
            "Taj pištolj nije napunjen, zar ne?",
            "Čekaj ovdje i nikome ne otvaraj vrata.",
            "Ovaj se grad jako promijenio za deset godina.",
            "Ne vjerujem ti ni riječ.",
            "Možeš li mi dodati tu torbu? Hvala.",
            "Šef želi zatvoriti slučaj do petka.",
            "Ako policija sazna, gotovi smo.",
            "Sve će biti u redu, obećavam.",
            "Tko ti je dao ovaj broj?",
            "Još jednom i izbacit ću te kroz prozor.",
            "Djevojka u crvenom kaputu otišla je prije sat vremena.",
            "Nazovi me kad stigneš na kolodvor. Ćao!",
        ],
    ),
    (
        "polish",
        ("cp1250",),
        [
            "Zażółć gęślą jaźń.",
            "Gdzie byłeś całą noc? Czekałam na ciebie.",
            "To nie moja wina, przysięgam.",
            "Musimy stąd zniknąć, zanim wróci.",
            "Powiedz mi prawdę, chociaż raz w życiu.",
            "Dziękuję za wszystko, co dla nas zrobiliście.",
            "Jest już późno. Jutro rano idę do pracy.",
            "Dlaczego tak na mnie patrzysz?",
            "Ta broń nie jest naładowana, prawda?",
            "Zaczekaj tutaj i nikomu nie otwieraj.",
            "To miasto bardzo się zmieniło przez dziesięć lat.",
            "Nie wierzę ci ani jednego słowa.",
            "Możesz mi podać tę torbę? Dzięki.",
            "Szef chce zamknąć tę sprawę do piątku.",
            "Jeśli policja się dowie, jesteśmy skończeni.",
            "Wszystko będzie dobrze, obiecuję.",
            "Kto ci dał ten numer?",
            "Jeszcze raz, a wyrzucę cię przez okno.",
            "Dziewczyna w czerwonym płaszczu wyszła godzinę temu.",
            "Zadzwoń, jak będziesz na dworcu. Źle się czuję.",
        ],
    ),
    (
        "russian",
        ("cp1251",),
        [
            "Где ты был всю ночь? Я тебя ждала.",
            "Это не моя вина, клянусь.",
            "Нам нужно уйти отсюда, пока он не вернулся.",
            "Скажи мне правду, хотя бы раз в жизни.",
            "Спасибо вам за всё, что вы для нас сделали.",
            "Уже поздно. Завтра утром мне на работу.",
            "Почему ты так на меня смотришь?",
            "Этот пистолет ведь не заряжен?",
            "Жди здесь и никому не открывай.",
            "Этот город сильно изменился за десять лет.",
            "Я не верю ни единому твоему слову.",
            "Можешь подать мне эту сумку? Спасибо.",
            "Шеф хочет закрыть это дело к пятнице.",
            "Если полиция узнает, нам конец.",
            "Всё будет хорошо, обещаю.",
            "Кто дал тебе этот номер?",
            "Ещё раз, и я выброшу тебя в окно.",
            "Девушка в красном пальто ушла час назад.",
            "Позвони мне, когда будешь на вокзале.",
            "Съешь же ещё этих мягких французских булок.",
        ],
    ),
    (
        "ukrainian",
        ("cp1251",),
        [
            "Де ти був цілу ніч? Я на тебе чекала.",
            "Це не моя провина, присягаюся.",
            "Нам треба піти звідси, поки він не повернувся.",
            "Скажи мені правду, хоча б раз у житті.",
            "Дякую вам за все, що ви для нас зробили.",
            "Вже пізно. Завтра зранку мені на роботу.",
            "Чому ти так на мене дивишся?",
            "Цей пістолет же не заряджений?",
            "Чекай тут і нікому не відчиняй.",
            "Це місто дуже змінилося за десять років.",
            "Я не вірю жодному твоєму слову.",
            "Можеш подати мені цю сумку? Дякую.",
            "Шеф хоче закрити цю справу до п'ятниці.",
            "Якщо поліція дізнається, нам кінець.",
            "Усе буде добре, обіцяю.",
            "Хто дав тобі цей номер?",
            "Ще раз, і я викину тебе у вікно.",
            "Дівчина в червоному пальті пішла годину тому.",
            "Зателефонуй мені, коли будеш на вокзалі.",
            "Ґанок їхньої хати завжди був чистий.",
        ],
    ),
    (
        "greek",
        ("cp1253",),
        [
            "Πού ήσουν όλη τη νύχτα; Σε περίμενα.",
            "Δεν φταίω εγώ, σου το ορκίζομαι.",
            "Πρέπει να φύγουμε πριν γυρίσει.",
            "Πες μου την αλήθεια, έστω μια φορά.",
            "Σας ευχαριστώ για όλα όσα κάνατε για εμάς.",
            "Είναι αργά. Αύριο το πρωί έχω δουλειά.",
            "Γιατί με κοιτάς έτσι;",
            "Το όπλο δεν είναι γεμάτο, έτσι δεν είναι;",
            "Περίμενε εδώ και μην ανοίξεις σε κανέναν.",
            "Αυτή η πόλη άλλαξε πολύ μέσα σε δέκα χρόνια.",
            "Δεν πιστεύω ούτε μια λέξη σου.",
            "Μου δίνεις εκείνη την τσάντα; Ευχαριστώ.",
            "Ο αρχηγός θέλει να κλείσει την υπόθεση ως την Παρασκευή.",
            "Αν το μάθει η αστυνομία, τελειώσαμε.",
            "Όλα θα πάνε καλά, σου το υπόσχομαι.",
            "Ποιος σου έδωσε αυτόν τον αριθμό;",
            "Άλλη μια φορά και θα σε πετάξω από το παράθυρο.",
            "Η κοπέλα με το κόκκινο παλτό έφυγε πριν μία ώρα.",
            "Πάρε με τηλέφωνο όταν φτάσεις στον σταθμό.",
            "Ξεσκεπάζω την ψυχοφθόρα βδελυγμία.",
        ],
    ),
    (
        "arabic",
        ("cp1256",),
        [
            "أين كنت طوال الليل؟ كنت أنتظرك.",
            "هذا ليس خطئي، أقسم لك.",
            "يجب أن نغادر قبل أن يعود.",
            "قل لي الحقيقة، ولو لمرة واحدة في حياتك.",
            "شكراً لكم على كل ما فعلتموه من أجلنا.",
            "لقد تأخر الوقت. عندي عمل صباح الغد.",
            "لماذا تنظر إلي هكذا؟",
            "هذا المسدس ليس محشواً، أليس كذلك؟",
            "انتظر هنا ولا تفتح الباب لأحد.",
            "لقد تغيرت هذه المدينة كثيراً خلال عشر سنوات.",
            "لا أصدق كلمة واحدة مما تقول.",
            "هل يمكنك أن تناولني تلك الحقيبة؟ شكراً.",
            "يريد الرئيس إغلاق القضية قبل يوم الجمعة.",
            "إذا عرفت الشرطة، فقد انتهى أمرنا.",
            "كل شيء سيكون على ما يرام، أعدك.",
            "من أعطاك هذا الرقم؟",
            "مرة أخرى وسأرميك من النافذة.",
            "الفتاة ذات المعطف الأحمر غادرت قبل ساعة.",
            "اتصل بي عندما تصل إلى المحطة.",
            "صباح الخير يا أمي، هل نمت جيداً؟",
        ],
    ),
    (
        "japanese",
        ("cp932",),
        [
            "昨日の夜、どこにいたの？ずっと待ってたんだよ。",
            "私のせいじゃない、本当だって。",
            "あいつが戻ってくる前に、ここを出よう。",
            "一度くらい本当のことを言ってよ。",
            "いろいろとありがとうございました。",
            "もう遅いね。明日も朝から仕事なんだ。",
            "なんでそんな目で見るの？",
            "その銃、弾は入ってないよね？",
            "ここで待ってて。誰が来てもドアを開けちゃだめ。",
            "この町も十年でずいぶん変わったな。",
            "お前の言うことなんか一言も信じない。",
            "そのカバン、取ってくれる？ありがとう。",
            "課長は金曜日までに事件を片付けたいらしい。",
            "警察にばれたら、俺たちは終わりだ。",
            "大丈夫、きっとうまくいくから。",
            "この番号、誰から聞いたの？",
            "もう一回やったら、窓から放り出すぞ。",
            "赤いコートの女の子なら、一時間前に帰ったよ。",
            "駅に着いたら電話してね。",
            "お兄ちゃん、起きて！また遅刻するよ。",
            "えーと～、なんの話だっけ？",
        ],
    ),
    (
        "chinese",
        ("gb2312", "gbk"),
        [
            "你昨天晚上去哪儿了？我一直在等你。",
            "这不是我的错，我发誓。",
            "我们得在他回来之前离开这里。",
            "就这一次，跟我说实话吧。",
            "谢谢你们为我们做的一切。",
            "已经很晚了，我明天一早还要上班。",
            "你为什么这样看着我？",
            "那把枪没有装子弹吧？",
            "在这儿等着，谁来都别开门。",
            "这座城市十年来变化很大。",
            "你说的话我一个字都不信。",
            "能把那个包递给我吗？谢谢。",
            "老板想在星期五之前结案。",
            "要是警察知道了，我们就完了。",
            "一切都会好起来的，我保证。",
            "谁给你的这个号码？",
            "再来一次，我就把你从窗户扔出去。",
            "穿红色大衣的女孩一个小时前走了。",
            "到了火车站给我打电话。",
            "哥哥，快起床！又要迟到了。",
        ],
    ),
    (
        "korean",
        ("cp949", "euc-kr"),
        [
            "어젯밤에 어디 있었어? 계속 기다렸잖아.",
            "내 잘못이 아니야, 맹세해.",
            "그 사람이 돌아오기 전에 여기서 나가야 해.",
            "한 번만이라도 진실을 말해 줘.",
            "저희를 위해 해 주신 모든 일에 감사드립니다.",
            "벌써 늦었네. 내일 아침에 출근해야 돼.",
            "왜 그런 눈으로 나를 봐?",
            "그 총에 총알 안 들어 있지?",
            "여기서 기다려. 누가 와도 문 열어 주지 마.",
            "이 도시는 십 년 동안 많이 변했어.",
            "네 말은 한마디도 안 믿어.",
            "그 가방 좀 줄래? 고마워.",
            "부장님은 금요일까지 사건을 끝내고 싶어 해.",
            "경찰이 알면 우리는 끝장이야.",
            "다 잘될 거야, 약속할게.",
            "이 번호 누가 알려 줬어?",
            "한 번만 더 그러면 창문 밖으로 던져 버릴 거야.",
            "빨간 코트를 입은 여자는 한 시간 전에 갔어.",
            "역에 도착하면 전화해.",
            "오빠, 빨리 일어나! 또 지각하겠다.",
        ],
    ),
    (
        "french",
        ("cp1252",),
        [
            "Où étais-tu toute la nuit ? Je t’ai attendu.",
            "Ce n’est pas ma faute, je te le jure.",
            "Il faut partir d’ici avant qu’il revienne.",
            "Dis-moi la vérité, pour une fois dans ta vie.",
            "Merci pour tout ce que vous avez fait pour nous.",
            "Il est déjà tard. Demain, je travaille tôt.",
            "Pourquoi tu me regardes comme ça ?",
            "Ce pistolet n’est pas chargé, hein ?",
            "Attends ici et n’ouvre à personne.",
            "Cette ville a beaucoup changé en dix ans.",
            "Je ne crois pas un mot de ce que tu dis.",
            "Tu peux me passer ce sac ? Merci.",
            "Le patron veut boucler l’affaire avant vendredi.",
            "Si la police l’apprend, on est fichus.",
            "Tout va bien se passer, c’est promis.",
            "Qui t’a donné ce numéro ?",
            "Encore une fois et je te jette par la fenêtre.",
            "La fille au manteau rouge est partie il y a une heure.",
            "« Appelle-moi quand tu seras à la gare. »",
            "Ça coûte 20 € — pas un centime de plus.",
        ],
    ),
    (
        "german",
        ("cp1252",),
        [
            "Wo warst du die ganze Nacht? Ich habe gewartet.",
            "Das ist nicht meine Schuld, ich schwöre.",
            "Wir müssen weg, bevor er zurückkommt.",
            "Sag mir die Wahrheit, nur ein einziges Mal.",
            "Danke für alles, was Sie für uns getan haben.",
            "Es ist schon spät. Morgen früh muss ich arbeiten.",
            "Warum schaust du mich so an?",
            "Die Waffe ist doch nicht geladen, oder?",
            "Warte hier und mach niemandem auf.",
            "Diese Stadt hat sich in zehn Jahren sehr verändert.",
            "Ich glaube dir kein einziges Wort.",
            "Kannst du mir die Tasche geben? Danke.",
            "Der Chef will den Fall bis Freitag abschließen.",
            "Wenn die Polizei davon erfährt, sind wir erledigt.",
            "Alles wird gut, versprochen.",
            "Wer hat dir diese Nummer gegeben?",
            "Noch einmal, und ich werfe dich aus dem Fenster.",
            "Das Mädchen im roten Mantel ist vor einer Stunde gegangen.",
            "„Ruf mich an, wenn du am Bahnhof bist.“",
            "Grüße aus Köln – schöne Straße, große Bäume.",
        ],
    ),
    (
        "spanish",
        ("cp1252",),
        [
            "¿Dónde estuviste toda la noche? Te estaba esperando.",
            "No es culpa mía, te lo juro.",
            "Tenemos que irnos antes de que vuelva.",
            "Dime la verdad, aunque sea una vez en tu vida.",
            "Gracias por todo lo que han hecho por nosotros.",
            "Ya es tarde. Mañana temprano tengo que trabajar.",
            "¿Por qué me miras así?",
            "Esa pistola no está cargada, ¿verdad?",
            "Espera aquí y no le abras a nadie.",
            "Esta ciudad ha cambiado mucho en diez años.",
            "No me creo ni una palabra de lo que dices.",
            "¿Me pasas esa bolsa? Gracias.",
            "El jefe quiere cerrar el caso antes del viernes.",
            "Si la policía se entera, estamos acabados.",
            "Todo va a salir bien, te lo prometo.",
            "¿Quién te dio este número?",
            "Una vez más y te tiro por la ventana.",
            "La chica del abrigo rojo se fue hace una hora.",
            "Llámame cuando llegues a la estación.",
            "¡Qué niño tan pequeño! Señor, ¿es suyo?",
        ],
    ),
]

SEEDS = (1, 2, 3)
SHAPES = (("full", None), ("head", 15), ("clip", 3))


@dataclass(frozen=True)
class Sample:
    name: str  # language-codepage-seed-shape
    codec: str
    text: str
    data: bytes


def subrip(cues: list[str], crlf: bool) -> str:
    blocks = []
    for number, text in enumerate(cues, start=1):
        start = number * 3
        times = f"00:{start // 60:02d}:{start % 60:02d},250 --> 00:{(start + 2) // 60:02d}:{(start + 2) % 60:02d},750"
        blocks.append(f"{number}\n{times}\n{text}\n")
    text = "\n".join(blocks)
    return text.replace("\n", "\r\n") if crlf else text


def cues_of(lines: list[str], seed: int) -> list[str]:
    """The lines shuffled into cues: most one line, some two, some italic or a dialogue."""
    rng = random.Random(seed)
    order = lines[:]
    rng.shuffle(order)
    cues = []
    while order:
        shape = rng.random()
        if shape < 0.2 and len(order) > 1:
            cues.append(f"- {order.pop()}\n- {order.pop()}")
        elif shape < 0.35 and len(order) > 1:
            cues.append(f"{order.pop()}\n{order.pop()}")
        elif shape < 0.45:
            cues.append(f"<i>{order.pop()}</i>")
        else:
            cues.append(order.pop())
    return cues


def samples() -> list[Sample]:
    """Every sample: each language in each of its code pages, per seed each shape
    (a sample whose bytes happen to be UTF-8, as plain ASCII is, is left out)."""
    made = []
    for language, codecs, lines in LANGUAGES:
        for codec in codecs:
            for seed in SEEDS:
                cues = cues_of(lines * 2, seed)  # each line twice: about the length of a short episode
                for shape, length in SHAPES:
                    text = subrip(cues[:length], crlf=seed == 2)
                    sample = Sample(f"{language}-{codec}-{seed}-{shape}", codec, text, text.encode(codec))
                    if not _is_utf8(sample.data):
                        made.append(sample)
    return made


def _is_utf8(data: bytes) -> bool:
    try:
        data.decode("utf-8")
    except UnicodeDecodeError:
        return False
    return True
